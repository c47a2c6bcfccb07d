#pragma once
// Finding photos: the conditions of a search, the test of one photo against them, and the search over the
// records of the open project (the whole project or one of its folders) or over the picture files of an
// unsorted folder. Widget-free; the search dialog gathers the conditions and shows the results.

#include "photodata.h"
#include "wintypes.h"

#include <QList>
#include <QString>
#include <QStringList>

class CFolderEntries;
class CProjectStore;

struct PhotoSearchConditions
{
    enum TextField
    {
        FileName,
        Title,
        Camera,
        Comment,
        Place,
        TextFieldCount
    };
    enum TextMode
    {
        NoText = 0,
        Prefix = 1,
        Partial = 2
    };
    enum LimitMode
    {
        NoLimit = 0,
        Below = 1,
        AtLeast = 2
    }; // "未満"/"より前", "以上"/"以降"

    QString text[TextFieldCount];
    int textMode[TextFieldCount] = {};
    quint32 sizeLimit = 0; // bytes
    int sizeMode = NoLimit;
    SYSTEMTIME updateDate{}; // the file's modification time
    int updateMode = NoLimit;
    SYSTEMTIME shotDate{};
    int shotMode = NoLimit;
    bool matchAll = true;

    // The number of conditions given.
    int Count() const;
};

// One photo found: a copy of its record and the full path of its file.
struct PhotoSearchResult
{
    _PHOTODATA record;
    QString path;
    bool managed = false; // a photo of the project (else a file of the unsorted area)
    int row = -1;         // the record's row when the search ran: a hint, the file name decides
};

namespace PhotoSearch {

// Where a search looks.
enum Place
{
    WholeProject = 0,
    LibraryFolder = 1,
    UnsortedFolder = 2
};

constexpr int kHistoryLength = 15;

// What a test sees of one photo beyond its record. The camera model and the update date are read from
// the file only when a condition asks for them.
struct Subject
{
    const _PHOTODATA* record = nullptr;
    QString path;
    bool cameraKnown = false;
    QString camera;
    bool updateKnown = false;
    SYSTEMTIME update{};
};

// A text test, ignoring case; prefix and partial compare characters.
bool TextMatches(const QString& field, const QString& text, int mode);
// Whether the photo meets the conditions (all or any of those given). A field that is unknown (an empty
// date, a size of 0, a file without a camera model) meets no condition on it.
bool Matches(Subject& subject, const PhotoSearchConditions& conditions);

// The full path of a record's file: the project folder, the record's folder levels, its file name; a
// record whose file is not there but in the project's bin gets the bin's path. A search passes the
// folder entries it reads for all its records.
QString RecordPath(const CProjectStore& store, const _PHOTODATA& record, CFolderEntries* entries = nullptr);

// Searches: the project's records (place 0; place 1 only those in folder, and below it with subFolders),
// or the picture files of the unsorted folder (place 2, with its sub-folders when asked).
QList<PhotoSearchResult> Run(const CProjectStore* store, const PhotoSearchConditions& conditions, int place,
                             const QString& folder, bool subFolders);

// A history list after a search for text: text first, the others after it in their order without
// the entry equal to it (ignoring case) and without empty ones, at most kHistoryLength entries.
QStringList UpdatedHistory(const QStringList& history, const QString& text);

} // namespace PhotoSearch
