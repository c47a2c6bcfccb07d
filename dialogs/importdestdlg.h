#pragma once
// The import destination page: the folder of the project's library tree or of the unsorted tree that
// receives the chosen pictures. It copies nothing: on "取込(&I)" it leaves the folder in
// g_importDestFolder / g_importDestUnsorted and, unless the scanner dialog opened it, the source
// list's selected pictures in g_pendingImports.

#include "wintypes.h"

#include "modaldialog.h"

class CPhotoLibTree;
class CProjectStore;
class QZImageList;
class QZOptionButton;
class QZPushButton;
class QZToolButton;
class QTreeWidgetItem;

class CImportDestDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 353;
    static constexpr int IDC_REFRESH = 1002;
    static constexpr int IDC_CANCEL = 1011;
    static constexpr int IDC_IMPORT = 1012;
    static constexpr int IDC_BACK = 1013;
    static constexpr int IDC_MANAGED = 1015;
    static constexpr int IDC_UNSORTED = 1016;
    static constexpr int IDC_MANAGED_TREE = 1020;
    static constexpr int IDC_UNSORTED_TREE = 1021;
    static constexpr int IDBACK = 1013;

    enum SourceKind
    {
        SourceCamera = 0,
        SourceFolder = 1,
        SourceScanner = 2
    };

    explicit CImportDestDlg(QWidget* parent = nullptr);

    // 1 (OK), 2 (cancel) or 1013 (back).
    bool OnInitDialog() override;
    void OnImport();
    void OnRefresh();
    void ShowUnsortedTree(bool unsorted);

    int m_nSourceKind = SourceCamera;
    QZImageList* m_pSourceList = nullptr; // not owned; null for the scanner
    QString m_szStartFolder;              // full path
    CProjectStore* m_pStore;              // the open project (the program's store by default)

    CPhotoLibTree* m_managedTree = nullptr;
    CPhotoLibTree* m_unsortedTree = nullptr;
    QZOptionButton* m_optManaged = nullptr;
    QZOptionButton* m_optUnsorted = nullptr;

public slots:

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnCommand(int id);
    void LoadManagedTree();
    void CountManaged();
    void CountUnsorted();
    void LayoutControls();
    QString HeaderText() const;

    QZToolButton* m_refresh = nullptr;
    QZPushButton* m_back = nullptr;
    QZPushButton* m_import = nullptr;
    QZPushButton* m_cancel = nullptr;
    bool m_startUnsorted = false;
};
