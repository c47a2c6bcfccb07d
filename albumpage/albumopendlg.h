#pragma once
// The album open dialog: a folder tree, the albums of the chosen folder on the album shelf and the project
// information of the current album in a read-only grid. The editor's form also makes new albums (through
// the function the editor gives it), renames, copies and backs up albums, moves them to the trash and opens
// the settings; the viewer's form only opens albums, read-only, and opens no project.

#include "dialogbackground.h"

#include "modaldialog.h"
#include <functional>

class CAlbumImageList;
class QMenu;
class QSplitter;
class QZGridCtrl;
class QZShellFolderTree;
class QZToolButton;

class CAlbumOpenDlg : public CModalDialog
{
    Q_OBJECT
public:
    enum class Mode
    {
        Editor,
        Viewer
    };
    static constexpr int IDC_SHELF = 9001;
    static constexpr int ID_OPEN = 1202;
    static constexpr int ID_BACKUP = 32782;
    static constexpr int ID_RENAME = 32783;
    static constexpr int ID_COPY = 32784;
    static constexpr int kInfoRows = 15;

    explicit CAlbumOpenDlg(QWidget* parent = nullptr, Mode mode = Mode::Editor);
    ~CAlbumOpenDlg() override;

    // 1 when an album is open in g_albumFile, else 2.
    bool OnInitDialog() override;

    // The editor's new-album run (the project chooser): 1 when the album was made and is open.
    std::function<int(QWidget* owner)> m_newAlbum;
    // The editor's settings dialog: true when the album folder was changed.
    std::function<bool(QWidget* owner)> m_editSettings;

    // The tree rebuilt and the folder (AlbumDir when empty) selected with its albums; false when the
    // folder is not in the tree (the shelf then stays as it was).
    bool SelectFolder(const QString& path);
    // The folder's albums onto the shelf (an empty path empties it); the first becomes current. The count.
    int LoadAlbums(const QString& folder);
    void ShowAlbumInfo(int index);

    void OnNew();
    void OnOpen();
    void OnDelete();
    void OnSettings();
    void OnBackup();
    void OnRename();
    void OnCopy();
    void OnClose();
    // The shelf's menu at a point of the shelf's viewport.
    void ShowShelfMenu(const QPoint& at);

    void LoadWindowRect();
    void SaveWindowRect();

    Mode m_mode;
    QString m_folder; // the folder last used, then the folder of the album opened

    CAlbumImageList* m_shelf = nullptr;
    QZGridCtrl* m_grid = nullptr;
    QZShellFolderTree* m_tree = nullptr;
    QSplitter* m_splitV = nullptr; // tree and grid above, shelf below
    QSplitter* m_splitH = nullptr; // tree left, grid right
    QZToolButton* m_new = nullptr;
    QZToolButton* m_open = nullptr;
    QZToolButton* m_delete = nullptr;
    QZToolButton* m_settings = nullptr;
    QZToolButton* m_close = nullptr;
    QMenu* m_shelfMenu = nullptr;

public slots:
    void reject() override;
    void OnEndModal(int result) override;
    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool IsEditor() const { return m_mode == Mode::Editor; }
    // The current album's path, or empty after the message of the command (caption and texts given).
    QString CurrentAlbum(const QString& noneText, const QString& unselectedText) const;
    // Asks for an album name until the command takes it or the user cancels; the new album's path or empty.
    QString AskAlbumName(const QString& caption, const QString& proposed,
                         const std::function<QString(const QString& name, QString* path)>& command);
    // Reloads the current folder and makes the album with the path current.
    void ReloadAndSelect(const QString& path);
    void ApplyPendingSplits();

    DialogBackground m_background;
    bool m_treeQuiet = false;
    int m_pendingTop = -1; // bar positions read before the dialog was laid out
    int m_pendingLeft = -1;
};
