#pragma once
// The import source page: the pictures of a camera or memory card (the DCIM sub-folders of mounted
// removable volumes) or of any folder, as a thumbnail list whose items a click checks. Photo mode hands
// the checked pictures to the destination page; reference-drawing mode ends at once with them in
// g_pendingImports.

#include "wintypes.h"

#include "modaldialog.h"

class QLabel;
class QListWidget;
class QZImageList;
class QZPushButton;
class QZShellFolderTree;
class QZToolButton;
class CImportDestDlg;
class CProjectStore;

class CImportSourceDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 164;
    static constexpr int IDC_REFRESH = 1002;
    static constexpr int IDC_CAMERA_LIST = 1010;
    static constexpr int IDC_CANCEL = 1011;
    static constexpr int IDC_NEXT = 1012;
    static constexpr int IDC_FOLDER_TREE = 1020;
    static constexpr int IDC_SOURCE_LABEL = 1026;
    static constexpr int IDC_INSTRUCTION = 1027;
    static constexpr int IDC_COUNT = 1144;
    static constexpr int IDC_SELECT_ALL = 1221;
    static constexpr int IDC_SELECT_NONE = 1222;
    static constexpr int IDC_THUMBS = 4002;

    explicit CImportSourceDlg(QWidget* parent = nullptr);
    ~CImportSourceDlg() override;

    // 1 (OK) or 2 (cancel).
    bool OnInitDialog() override;
    void OnNext();
    void OnRefresh();
    void OnSelectAll(bool select);
    // Scans the camera folders into the list box; the number found.
    int ScanCameraFolders();
    // The count line: "全 %dファイル", then "  うち %d個のファイルを選択" when some are selected.
    static QString CountLine(int items, int selected);

    int m_nFolderSource = 0; // 0 camera or memory card, 1 a folder
    int m_nRefDrawing = 0;   // non-zero: reference-drawing mode
    QString m_szStartFolder;
    CProjectStore* m_pStore = nullptr; // the open project for the destination page (null: the program's) //
                                       // the folder selected in the main window (full path)

    QListWidget* m_cameraList = nullptr;
    QZShellFolderTree* m_folderTree = nullptr;
    QZImageList* m_thumbs = nullptr;
    QLabel* m_countLine = nullptr;
    QLabel* m_instruction = nullptr; // or that no camera was found

public slots:

protected:
    // Runs the destination page modally; its result.
    virtual int RunDestinationPage(CImportDestDlg* page);
    // The camera folders of the mounted volumes.
    virtual QStringList CameraFolderList() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCommand(int id);
    void OnCameraSelChange();
    void OnFolderSelChange();
    void UpdateCountLine();
    void LayoutControls();
    QString HeaderText() const;

    QLabel* m_sourceLabel = nullptr;
    QZToolButton* m_refresh = nullptr;
    QZToolButton* m_selectAll = nullptr;
    QZToolButton* m_selectNone = nullptr;
    QZPushButton* m_next = nullptr;
    QZPushButton* m_cancel = nullptr;
    bool m_shownOnce = false;
};
