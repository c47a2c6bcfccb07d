#pragma once
// The main window's folder and project commands: new, rename and delete folder, emptying a recycle bin,
// remaking a folder's thumbnails, opening a folder in the file manager, moving library folders, backup
// and restore, the manual, the settings dialog and opening another project. It registers its commands
// with the frame it belongs to; the disk work is FolderCommands' (core/foldercommands.h).

#include <QObject>
#include <QString>

class CMainFrame;
class CPhotoLibTree;
class QTreeWidgetItem;

class CFolderCommandHandler : public QObject
{
    Q_OBJECT
public:
    explicit CFolderCommandHandler(CMainFrame* frame);

    void NewFolder();
    void RenameFolder();
    void DeleteFolder();
    void EmptyRecycleBin();
    void RemakeThumbnails();
    void ExploreFolder();
    void MoveFolder(bool intoOrOut, bool up);
    void Backup();
    void Restore();
    void OpenManual();
    void Settings();
    void OpenProject();
    void DeliveryOutput();
    void XmlImport();

private:
    // The tree of the current tab (null on the search tab).
    CPhotoLibTree* CurrentTree() const;
    // The recycle-bin folder of the tab's tree.
    QString BinOfTab(int tab) const;
    // Copies a folder with the progress window; true when every file came over.
    bool CopyFolder(const QString& source, const QString& destination, const QString& title, unsigned flags);

    CMainFrame* m_frame;
};
