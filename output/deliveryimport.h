#pragma once
// Reads an electronic-delivery medium (its PHOTO.XML or INDEX_C.XML, from this program or another) into
// the open project: each photo into the folder its work-type levels name, with its drawings, in one
// batch. Names from the medium are outside data: a level or file name that is no plain name, a source
// outside the medium's PIC/DRA folders or a destination outside the project is refused and listed.
// A photo the destination folder holds already (the same bytes) is skipped and counted.

#include "coreerror.h"
#include "photodata.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class CProjectStore;

class CDeliveryImport
{
public:
    // One record of the medium as it will be imported.
    struct Item
    {
        int record = -1;      // index in the medium's records
        QString source;       // the photo file on the medium
        QString subFolder;    // below the project folder, '/'-separated and ending with '/', or empty
        QStringList drawings; // the drawing files on the medium, in the record's order
    };

    // The project-relative folder of a record's work-type levels (stopping at the first empty one); false
    // when a level is no plain folder name.
    static bool SubFolderOf(const _PHOTODATA& record, QString* subFolder);
    // The items of the records read from a medium whose photo and drawing folders are given, and the
    // lines for the records refused. Pure: touches no project.
    static QList<Item> Plan(const QList<_PHOTODATA>& records, const QString& photoDir,
                            const QString& drawingDir, QStringList* refused);

    struct Result
    {
        bool read = false;    // the XML could be read
        QString unreadReason; // when it could not: the file, line and reason
        bool cancelled = false;
        int imported = 0;
        int drawings = 0;
        int duplicates = 0;  // skipped: kept already
        QStringList refused; // one line per refused record or file
        CoreErrors warnings; // the reader's, for the names it left out (shown before the summary)
    };
    // Called before each record with the number done and the total; false stops the import (what was
    // imported stays).
    using Progress = std::function<bool(int done, int total)>;

    // Imports the medium of xmlPath into the project store (which must be open).
    static Result Import(CProjectStore* project, const QString& xmlPath, int submit, int resizeMode,
                         const Progress& progress);
};
