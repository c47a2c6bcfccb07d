#pragma once
// The album export dialog: the project's folders with check boxes and photo counts, which photos go and in
// which order; "作成" writes the hand-over file and starts the album editor with it.

#include "dialogbackground.h"
#include "wintypes.h"

#include "modaldialog.h"
#include <QTimer>
#include <functional>

class CPhotoLibTree;
class CProjectStore;
class QLabel;
class QTreeWidgetItem;
class QZCheckButton;
class QZOptionButton;
class QZPushButton;
struct _ZORPINI;

class CAlbumExportDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 354;
    static constexpr int IDC_TREE = 1195;
    static constexpr int IDC_TOTALS = 1095;
    static constexpr int IDC_SUBMIT_ONLY = 1257;
    static constexpr int IDC_WITH_REFS = 1258;
    static constexpr int IDC_ORDER1 = 1264;
    static constexpr int IDC_ORDER2 = 1265;
    static constexpr int IDC_ORDER3 = 1266;
    static constexpr int IDC_SETTINGS = 1263;
    static constexpr int IDC_SELECT_ALL = 1221;
    static constexpr int IDC_SELECT_NONE = 1222;
    static constexpr int IDC_CREATE = 1012;
    static constexpr int IDC_CANCEL = 1011;
    static const QString kProgramName; // the album editor in the program folder

    explicit CAlbumExportDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    // Set by the caller: the main list's sort mode (negative: descending) and its ascending flag.
    int m_nSortOrder = 0;
    int m_bAscending = 1;
    CProjectStore* m_pStore;
    QString m_programDir; // where the album editor is (the program folder)
    // The settings dialog of "詳細設定"; returns IDOK or IDCANCEL.
    std::function<int(_ZORPINI*)> m_openSettings;

    // The parts the owner and the tests reach.
    void OnSelectAll(bool check);
    void OnRefresh();
    // Passes changed check boxes to their sub-folders and recounts; true when anything had changed.
    bool PropagateChecks();
    void UpdateTotals();
    void OnSettings();
    // Writes the hand-over file and starts the editor; false keeps the dialog open.
    bool OnCreate();
    int ExportOrder() const;
    QString HandoverPath() const { return m_handoverPath; }

    CPhotoLibTree* m_tree = nullptr;
    QLabel* m_totals = nullptr;
    QZCheckButton* m_submitOnly = nullptr;
    QZCheckButton* m_withRefs = nullptr;
    QZOptionButton* m_order[3] = {};
    QZPushButton* m_settings = nullptr;
    QZPushButton* m_selectAll = nullptr;
    QZPushButton* m_selectNone = nullptr;
    QZPushButton* m_create = nullptr;
    QZPushButton* m_cancel = nullptr;
    QTimer m_checkTimer;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnCommand(int id);
    void LoadOptions();
    void SaveOptions();
    void ColourItems();

    DialogBackground m_background;
    QString m_handoverPath;
};
