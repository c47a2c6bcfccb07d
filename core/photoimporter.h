#pragma once
// Imports a list of picture files into the open project (rows and photo files) or into a folder of the
// unsorted area. The project's photos are made on the program's workers and registered in the files'
// order in one batch, so a cancel or a kill leaves every photo either fully imported or absent.

#include "coreerror.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class CProjectStore;

class CPhotoImporter
{
public:
    // Told before each file with the number of files done so far, and once more with the total after the
    // last one. Returning false before a file cancels the import there.
    using ProgressFn = std::function<bool(int done, int total)>;

    struct Entry
    {
        QString source; // the pending file
        QString path;   // where it now lies
        int row = -1;   // the new photo row (project imports)
        int code = 0;   // unsorted copies: 1 copied, 2 an existing file overwritten after the user agreed
    };
    struct Result
    {
        int imported = 0;
        bool cancelled = false;
        QString writeFailedIn; // the folder a file could not be written to: the import stopped there
        QList<Entry> entries;  // the files imported, in order
        QStringList skipped; // the files tried but not imported (no picture, refused, an overwrite declined)
    };

    // Adds each file to the project in subFolder (relative, may be empty) with the settings' submission
    // default and reduction and the given category; a file the store refuses is skipped. Each of these
    // stops at the first file that cannot be written (a full or read-only disk).
    static Result AddToProject(CProjectStore* store, const QStringList& files, const QString& subFolder,
                               const QString& category, const ProgressFn& progress = {});
    // Copies each file into destFolder (a folder of the unsorted area, full path); ask decides whether
    // a file of the same name there is replaced.
    static Result CopyToFolder(CProjectStore* store, const QStringList& files, const QString& destFolder,
                               const ProgressFn& progress = {}, const CoreQuestion& ask = {});
    // Moves each file into destFolder (a folder of the project or of the unsorted area, full path).
    static Result MoveToFolder(CProjectStore* store, const QStringList& files, const QString& destFolder);

    // The message that ends an import that left files out: how many, and their paths (the first ten, then
    // how many more); empty when nothing was left out.
    static QString SkippedSummary(const QStringList& skipped);
    // The one message of an import that ended with files left out or stopped at a write failure (the
    // disk, the folder, how many of total photos arrived); empty when neither happened.
    static QString EndMessage(const Result& result, int total);

    // The files of a drop that can be imported: local supported pictures whose names fit 255 characters,
    // in the order dropped.
    static QStringList ImportableFiles(const QStringList& dropped);
};
