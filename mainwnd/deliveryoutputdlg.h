#pragma once
// The delivery output dialog ("デジタル写真管理ファイル出力"): the person ticks folders of the project,
// picks an output folder, chooses whether the project name becomes a sub-folder and whether and at what
// size the output is split, and starts the output. The run itself is CDeliveryOutput's, off the
// user-interface thread, with a progress bar and a working キャンセル.

#include "deliverycheck.h"
#include "deliveryoutput.h"
#include "dialogbackground.h"
#include "photolibtree.h"

#include "modaldialog.h"
#include <QTimer>
#include <atomic>
#include <functional>

class CProjectStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QZPushButton;
class QZShellFolderTree;

class CDeliveryOutputDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 352;
    static constexpr int IDC_TREE = 1195;
    static constexpr int IDC_OUTPUT_TREE = 1020;
    static constexpr int IDC_ADD_PROJECT = 1257;
    static constexpr int IDC_SPLIT = 1255;
    static constexpr int IDC_SIZE = 1256;
    static constexpr int IDC_TOTALS = 1095;
    static constexpr int IDC_SELECT_ALL = 1221;
    static constexpr int IDC_SELECT_NONE = 1222;
    static constexpr int IDC_OUTPUT = 1012;
    static constexpr int IDC_CANCEL = 1011;
    static constexpr int IDC_PROGRESS = 1140;

    explicit CDeliveryOutputDlg(CProjectStore* store, QWidget* parent = nullptr);
    ~CDeliveryOutputDlg() override;

    // 1 after a finished output, 2 when closed without one.
    bool OnInitDialog() override;

    void SelectAll(bool tick);
    // Recounts the ticked folders' submitted photos and drawings into the totals label.
    void Recount();
    // "出力(&O)": checks the input and the required fields, then runs the output; true when it finished.
    bool OnOutput();
    // The required-field check: true to go on. 入力 opens the photo information dialog on the listed
    // photos and checks again when it closes.
    bool CheckRequiredFields(const QStringList& folders);
    // The ticked folders' paths, children before their parent, in tree order.
    QStringList TickedFolders() const;
    // Reloads both trees (the program's refresh command); the folders left unticked stay so.
    void RefreshTrees();
    // The commands the dialog takes (the refresh, also F5); false for any other.
    bool OnCommand(int id);

    CPhotoLibTree m_tree;
    QZShellFolderTree* m_outputTree = nullptr;
    QCheckBox* m_addProject = nullptr;
    QCheckBox* m_split = nullptr;
    QComboBox* m_size = nullptr;
    QLabel* m_totals = nullptr;
    QZPushButton* m_selectAll = nullptr;
    QZPushButton* m_selectNone = nullptr;
    QZPushButton* m_output = nullptr;
    QZPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
    CDeliveryCheck m_check;
    // What the run reported last (its notices and the reason it stopped), for the person and the tests.
    CDeliveryOutput::Result m_lastResult;
    // The answer 入力 runs: the photo information dialog on the findings' photos; tests may replace it.
    std::function<void(const QList<CDeliveryCheck::Finding>&)> m_enterInformation;

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnTreeClicked();
    void PropagateChecks();
    bool PropagateChecks(QTreeWidgetItem* item);
    void CollectTicked(QTreeWidgetItem* item, QStringList* out) const;
    bool RunOutput(const QStringList& folders, const CDeliveryOutput::Options& options, int photoCount);
    void EnterInformation(const QList<CDeliveryCheck::Finding>& findings);
    void SetRunning(bool running);

    CProjectStore* m_store;
    QString m_caption;
    DialogBackground m_background;
    QTimer m_checkTimer;
    std::atomic<bool> m_cancelRequested{false};
    bool m_running = false;
};
