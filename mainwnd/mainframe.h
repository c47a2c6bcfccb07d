#pragma once
// The main program's one top-level window: the left pane with the folder trees and the preview, the right
// pane with the photo list, the bottom bar, the main menu of the current tab, the keys, the list's view
// state and the window state kept under Default\main, and the table that routes every command.

#include "leftframe.h"
#include "photodata.h"
#include "photolisthost.h"
#include "photolistrules.h"
#include "photosearch.h"

#include <QMainWindow>
#include <functional>
#include <map>

class CFrameDown;
class CProjectStore;
class CRefDrawingView;
class CRightFrame;
class CSelect;
class QZSizeGrip;
class QZSplitter;
class QZToolTipCtrl;

class CMainFrame : public QMainWindow, public IPhotoListHost, public ILibraryPaneHost
{
    Q_OBJECT
public:
    explicit CMainFrame(CProjectStore* store, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds the window and its panes; false when a pane cannot be created.
    bool LoadFrame();
    // What the start-up calls once the project is open: the frame built, titled and shown, or null.
    static CMainFrame* CreateAndShow(CProjectStore* store);

    // Loading and showing folders
    int ShowFolder(const QString& folder, int focus) override;
    void ReloadCurrentFolder(bool full) override;
    void RefreshAll();
    void ClearPhotoList() override;
    void ShowSearchResults() override;
    // Drops the results whose files are gone.
    void ForgetMissingResults();

    // View state and menus
    void SwitchMainMenu(int menu) override;
    void SetSortOrder(int mode, int ascending);
    void UpdateZoomMenu() override;
    void ShowProgress(bool show, int pos, int range);
    void StepProgress(int pos);
    void LoadWindowState();
    void SaveWindowState();
    void SetTitle();
    int CurrentMenu() const { return m_nMenu; }

    // Commands: the same number serves the menu item, the key and the pane button.
    void OnCommand(int id);
    // Shows what the project store's operations could not do, in order.
    void ShowStoreErrors();
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;
    // Adds (or replaces) the handler of a command; commands without one are greyed and their keys do nothing.
    void RegisterCommand(int id, std::function<void()> handler);
    // Whether a key would run a command now (the key table, the handlers and the focused editor).
    int CommandForKey(QKeyCombination key, QWidget* focus) const;

    // IPhotoListHost
    int GetCurTab() const override;
    QString GetSelectedFolder(int tab) const override;
    void OnCategoryChanged() override;
    void MoveSelectedPhoto(bool up) override;
    int WriteBackEditedPhoto(const QString& path, int index, const std::optional<QString>& subFolder,
                             bool managed) override;
    void ShowPreview(const QString& path) override;
    void PostCommand(int id) override;
    QMenu* ContextMenu(int sub) override;
    QWidget* HostWindow() override { return this; }
    void DropFiles(const QStringList& files) override;
    // ILibraryPaneHost
    int SavedFocus() const override { return m_nSavedFocus; }

    // The reference-drawing pane: shown with the drawings of the focused photo (nothing while another
    // side pane is open), or hidden.
    void ShowRefPane();
    bool IsRefPaneVisible() const;
    // The pane follows the list's focused photo on the library tab.
    void UpdateRefPane();
    // The pane closed itself: the layout is redone, and on the library tab it stays closed.
    void OnRefPaneClosed();

    // Renames a folder of either tree (the project folder with isProject: the project is closed, renamed
    // and opened again with the new 工事名称); the tree item takes the new name and the folder is shown.
    // 1 done, 0 failed (the old folder kept; its project open again, or another chosen).
    int RenameFolderOnDisk(const QString& newPath, const QString& oldPath, bool isProject);
    // Hands the folder's files (its sub-folders' too, flattened) to the bin before the folder is deleted;
    // a name the bin holds already gets a free name. False, with a message, when a file cannot be moved.
    bool MoveFolderContentsToBin(const QString& folder, const QString& bin);
    // After the project could not be opened again: the open dialog until a project opens; false when
    // the person gave up (the window then closes, as no command may run on a closed project).
    bool ReopenAnyProject();

    // 0 when the path lies in the unsorted-photo folder, 1 otherwise.
    int IsManagedPath(const QString& path) const;

    // What the photo commands do with the pending list (files dropped on a tree, a category tab or the
    // list): import, move into a folder, give a category. Unset, a drop changes nothing.
    std::function<void(int)> m_importPending;
    std::function<void(const QString&)> m_movePending;
    std::function<void(int)> m_setPendingCategory;

    // The pending-import list's consumers, run for the drops on the trees, the category tabs and the list.
    void ImportPendingFiles(int selectDestination);
    void MovePendingPhotos(const QString& folder);
    void SetPendingPhotosCategory(int tab);
    // Shows the selection pane in a mode (0 print, 3 index print, 4 panorama) collecting the list's
    // selection; when it already shows that mode with photos, runs its job instead.
    void OpenSelectPane(int mode, BOOL counter);

public:
    QZSizeGrip* m_wndSizeGrip = nullptr;
    QZToolTipCtrl* m_wndToolTip = nullptr;
    int m_nDisp = 2;
    int m_nDispMi = 1;
    int m_nOrder = 0;
    int m_nOrderMi = 0;
    QZSplitter* m_wndSplitter = nullptr;
    CRightFrame* m_pRightFrame = nullptr;
    CFrameDown* m_pFrameDown = nullptr;
    CRefDrawingView* m_pRefView = nullptr;
    CLeftFrame* m_pLeftFrame = nullptr;
    CSelect* m_pSelect = nullptr;
    QMenu* m_ContextMenu = nullptr;
    int m_bDispSankou = 0;
    int m_nSavedFocus = -1;
    QList<PhotoSearchResult> m_SearchResults; // the last confirmed search
    int m_nSearchPlace = 0;
    CProjectStore* m_pStore = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The project row a managed search result stands for now.
    int SearchResultRow(const PhotoSearchResult& result) const;
    void RecalcLayout();
    void OnDisplayCommand(int id);
    void OnSizeCommand(int id);
    void SetCheck(int id, bool checked);
    void UpdateMenuStates();
    void RegisterHandlers();
    void ConnectDropTargets();

    QWidget* m_pClient = nullptr;
    int m_nMenu = 196;
    bool m_bStateLoaded = false;
    bool m_bStateSaved = false;
    std::map<int, std::function<void()>> m_handlers;
};
