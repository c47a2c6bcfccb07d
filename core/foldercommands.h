#pragma once
// What the main window's folder commands do to the disk and to the open project, without a window:
// the folder-name rules, renaming a folder (the project folder too, with the store closed and opened
// again), handing a folder's files to a recycle bin before it is deleted, and the checks of a backup's
// source and destination. No function here shows a message; the caller words each refusal.

#include "coreerror.h"

#include <QString>

class CProjectStore;

namespace FolderCommands {

// The name given for a new or renamed folder.
enum class NameCheck
{
    Ok,
    RecycleBin, // "ごみ箱" or "ゴミ箱"
    Invalid,    // refused by the file-name rule, or "." / ".."
};
NameCheck CheckFolderName(const QString& name);

// Whether parent holds a folder whose name equals name without regard to case (except, when given, the
// folder of that very path, so that a folder may change the case of its own name).
bool SiblingFolderExists(const QString& parent, const QString& name, const QString& except = QString());

enum class RenameResult
{
    Renamed,       // the folder has its new name (the project, when it was one, is open from it)
    Failed,        // the folder keeps its old name (the project, when it was one, is open again from it)
    ProjectClosed, // failed, and the project could not be opened again from either folder
};
// Renames oldPath to newPath (the same parent folder). With isProject the store is closed first and
// opened again afterwards; after a rename its 工事名称 becomes the new name and the information file is
// written again when the store is closed or saved. Why the folder could not be renamed goes to *error.
RenameResult RenameFolder(CProjectStore* store, const QString& newPath, const QString& oldPath,
                          bool isProject, CoreError* error = nullptr);

// Before a folder is deleted its files go to the bin: the two thumbnail caches are dropped, every file
// of the folder and of its sub-folders (not those whose name begins with '.') is moved into bin,
// flattened; a name the bin holds already gets a free name "name(1).ext". A move that fails stops the
// run and returns false with the file in failedPath; what moved before stays in the bin.
bool MoveFolderContentsToBin(const QString& folder, const QString& bin, QString* failedPath = nullptr);

// A backup or restore copies a folder into another as a sub-folder of the same name. It may not go into
// the source itself, nor land on the source or a folder holding it (compared by canonical paths); any
// other folder above the source, such as the home folder, takes the copy safely.
enum class CopyCheck
{
    Ok,
    Same,
    DestinationInside, // the destination lies inside the source
    SourceInside,      // the copy would land on the source or on a folder that holds it
};
CopyCheck CheckFolderCopy(const QString& source, const QString& destination);

} // namespace FolderCommands
