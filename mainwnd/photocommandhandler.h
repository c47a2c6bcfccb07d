#pragma once
// The main window's photo commands: import from cameras, folders and scanners, the pending-import list's
// consumers (import, move, category), delete to the bin, the submission and representative flags, the
// registration order, the selection commands and the desktop wallpaper. It registers its commands with
// the frame it belongs to and plugs itself into the frame's pending-list hooks.

#include "photocommands.h"
#include "photoimporter.h"

#include <QObject>
#include <QStringList>
#include <functional>

class CMainFrame;
class CPhotoLibTree;
class QTreeWidgetItem;

class CPhotoCommandHandler : public QObject
{
    Q_OBJECT
public:
    explicit CPhotoCommandHandler(CMainFrame* frame);

    // Imports g_pendingImports into the folder selected in the current tab's tree; the number imported
    // (1 without work on the search tab). Escape cancels between photos.
    int ImportPendingFiles();
    int AddPendingToProject();
    int CopyPendingToFolder();
    void MovePendingPhotos(const QString& folder);
    void SetPendingPhotosCategory(int tab);
    // Attaches every pending file as a reference drawing of the photo row; the number attached.
    int ImportPendingRefDrawings(int photoRow);

    // Camera (0), folder (1) or scanner (2) import through the import dialogs.
    void RunImport(int source);
    void DeleteSelected();
    void SetFlag(CPhotoCommands::Flag flag, bool value);
    int MoveSelectedPhoto(bool up);
    void SelectCommand(int id);
    void SetWallpaper(int style);
    // The image viewer on the list's photos in display order, from the focused one; nothing without one.
    void ShowViewer();
    // The selection pane's panorama run: the saved panorama is imported into the selected folder.
    // Returns the maker's result (1 saved and imported, 2 cancelled).
    int MakePanorama(const QStringList& photos);

    // After an import: the scanner's temporary files that were imported are deleted; the others are kept
    // and the message says where they are. Returns the files kept.
    QStringList DeleteScannedFiles(const QStringList& imported);

private:
    using ImportRun = std::function<CPhotoImporter::Result(const CPhotoImporter::ProgressFn&)>;
    // Runs an import of the pending list with the bottom bar's progress, the wait cursor and Escape.
    CPhotoImporter::Result ImportWithProgress(const ImportRun& run);
    void FinishImport(CPhotoLibTree* tree, bool library, const CPhotoImporter::Result& result);
    QString CategoryOfCurrentTab(int tab) const;
    void RecountSelected(CPhotoLibTree* tree, bool library);
    void FocusLastItem();

    CMainFrame* m_frame;
    QStringList m_lastImported; // sources of the last import, in order
};
