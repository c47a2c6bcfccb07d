#pragma once
// What happens to the files the photo-editing dialogs write: a new file is registered beside its source
// photo, an overwritten photo gets its new size and dimensions. Only a temporary file an editing dialog
// made in the work folder is ever deleted afterwards; a file the user saved elsewhere, or any photo of
// the project or of the unsorted area, is kept. Paths are compared canonically.

#include "coreerror.h"

#include <QString>

class CProjectStore;

class CPhotoWriteBack
{
public:
    // 0 when the path lies in the unsorted-photos folder of the data root, else 1.
    static int IsManagedPath(const QString& path);

    // True when the file may be deleted after it was registered: it lies inside the work folder and is
    // neither in the project's folder nor in the unsorted area.
    static bool IsEditingTempFile(const QString& file, const QString& workFolder, const CProjectStore& store);

    enum NewFileResult
    {
        NewFileFailed = -1,
        NewFileKept = 0,    // unsorted: the file already lies in its destination folder
        NewFileCopied = 1,  // unsorted: copied in
        NewFileReplaced = 2 // unsorted: an existing file overwritten after the user agreed
    };
    // Registers a new file beside its source photo. Managed: a new photo in subFolder (relative to the
    // project folder) whose record starts as a copy of sourceRow when that row exists; returns the new row
    // or NewFileFailed. Unsorted: copied into the unsorted folder subFolder; returns a NewFileResult.
    // Afterwards the file is deleted when it is an editing dialog's temporary file (workFolder). ask
    // decides whether an unsorted file of the same name is replaced.
    static int RegisterNewFile(CProjectStore* store, const QString& file, const QString& subFolder,
                               bool managed, int sourceRow, const QString& workFolder,
                               const CoreQuestion& ask = {});

    // The photo of row was overwritten by file: its width, height and size are read again and the row saved.
    static bool UpdateOverwrittenRow(CProjectStore* store, int row, const QString& file);
};
