#pragma once
// What the photo panes need from the window that hosts them. The main program's frame is one host; the
// delivery viewer gives its own, so the panes never reach for the main program's globals.

#include <QString>
#include <QStringList>
#include <optional>

class QMenu;
class QWidget;

// Tabs of the left pane (IPhotoListHost::GetCurTab).
constexpr int kTabLibrary = 0;
constexpr int kTabUnsorted = 1;

class IPhotoListHost
{
public:
    virtual ~IPhotoListHost() = default;

    // The left pane's tab: 0 library, 1 unsorted, 2 search results.
    virtual int GetCurTab() const = 0;
    // The folder selected in the tree of a tab (full path ending with '/'); empty when none.
    virtual QString GetSelectedFolder(int tab) const = 0;
    // The category tab changed: the folder of the library tab is shown again.
    virtual void OnCategoryChanged() = 0;
    virtual void UpdateZoomMenu() = 0;
    virtual void ReloadCurrentFolder(bool full) = 0;
    virtual void MoveSelectedPhoto(bool up) = 0;
    // An editor wrote a photo. Without a subfolder the file of list item `index` was overwritten: its
    // record (managed) or its image information (unsorted) takes the new size and its thumbnail is made
    // again. With a subfolder (relative to the project folder or to the unsorted folder; empty for the
    // top folder) the file is new: it is registered beside its source photo (row `index` when managed).
    // 1 when done, 0 when nothing was written back.
    virtual int WriteBackEditedPhoto(const QString& path, int index, const std::optional<QString>& subFolder,
                                     bool managed) = 0;
    // The preview of the current photo; an empty path clears it.
    virtual void ShowPreview(const QString& path) = 0;
    // A command for the host window (menu commands a pane does not own).
    virtual void PostCommand(int id) = 0;
    // One of the context menus (0..5), or null.
    virtual QMenu* ContextMenu(int sub) = 0;
    // Files dropped on the list, to be imported into the folder shown.
    virtual void DropFiles(const QStringList& files) = 0;
    // The window that gets dropped files and posted commands.
    virtual QWidget* HostWindow() = 0;
};
