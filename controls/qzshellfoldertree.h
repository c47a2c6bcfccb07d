#pragma once
// A folder tree of the machine: the home folder, the file system root and the mounted removable
// volumes at the top, each folder filled afresh when it is expanded. The owner reads the chosen
// folder's path or opens the tree at a path.

#include "wintypes.h"

#include <QTreeWidget>

class QZShellFolderTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit QZShellFolderTree(QWidget* parent = nullptr);

    // Sets the icons, the item height and the indent; 1.
    BOOL InitImageList();
    // Lists the sub-folders of folder under parent (the top level for an empty folder or a null
    // parent). With reset the tree is emptied first and the first top-level item selected. 1.
    BOOL FillFolder(const QString& folder, QTreeWidgetItem* parent, QTreeWidgetItem* insertAfter, BOOL reset);
    // Finds (expanding on the way) the item of an absolute folder path; with select it becomes the
    // selection. The item or null; a path that is not absolute, or a network path, gives null.
    QTreeWidgetItem* SelectPath(const QString& path, BOOL select);
    // The folder path of an item; empty when the item has none.
    QString GetItemPath(const QTreeWidgetItem* item) const;
    // The selected item (its path into out), or null with out untouched.
    QTreeWidgetItem* GetSelectedPath(QString* out) const;

    // The mount points of mounted removable media (under /media, /run/media and /mnt).
    static QStringList RemovableVolumes();

private:
    int InsertSubfolders(const QString& folder, QTreeWidgetItem* parent, QTreeWidgetItem* insertAfter);
    enum class FolderKind
    {
        Plain,
        RemovableVolume // not probed for subfolders until opened
    };
    QTreeWidgetItem* NewItem(const QString& path, const QString& text, FolderKind kind);
    QTreeWidgetItem* FindChild(QTreeWidgetItem* item, const QString& name);
    void OnItemExpanded(QTreeWidgetItem* item);
    bool IsListedFolder(const QString& path) const;

    QIcon m_folderIcon;
    QIcon m_driveIcon;
    QIcon m_homeIcon;
    QIcon m_rootIcon;
    bool m_filling = false;
};
