/*
 * Tests photos against search conditions and collects those that match. Run makes a Subject for
 * each candidate, taken either from the store's records or from a directory walk, and hands it to
 * Matches. Matches goes from cheap to costly tests and has ReadUpdate and ReadCamera fill the
 * Subject on demand, so Subject.path must be set beforehand whenever a condition needs the file. A
 * project folder and a record are compared as level strings of the form "A/B/", built by
 * LevelsBelow and RecordFolder.
 */
#include "photosearch.h"

#include "codec.h"
#include "datetime.h"
#include "filehelpers.h"
#include "folderentries.h"
#include "imagehelpers.h"
#include "imaging/imaging.h"
#include "projectstore.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <utility>
#include <vector>

namespace {

// Looks at the date part alone: a value with hours but no year, month and day still counts as not
// set.
bool IsZeroTime(const SYSTEMTIME& time)
{
    return time.wYear == 0 && time.wMonth == 0 && time.wDay == 0;
}

bool DateMatches(const SYSTEMTIME& field, const SYSTEMTIME& limit, int mode)
{
    // Without this an unknown date would compare as earlier than any real limit and satisfy Below.
    if (IsZeroTime(field))
        return false;
    // A date equal to the limit is not before it, so it fails Below and meets the other mode.
    const bool before = CompareSystemTime(field, limit) < 0;
    return mode == PhotoSearchConditions::Below ? before : !before;
}

// The Exif fields a search tests, read without decoding the picture.
struct ExifFields
{
    QString model;
    QString description;
    SYSTEMTIME shot{};
};

QString ExifText(const QByteArray& bytes)
{
    // Exif text may be NUL-terminated or padded, so whatever follows the first NUL is dropped
    // before decoding.
    const qsizetype end = bytes.indexOf('\0');
    return Sjis::Decode(end >= 0 ? bytes.left(end) : bytes).trimmed();
}

bool ReadExifFields(const QString& path, ExifFields* out)
{
    KitComments comments;
    // On failure out is left untouched, so the caller keeps its empty fields.
    if (KitReadComments(path, &comments) < 1)
        return false;
    out->model = ExifText(comments.value(KitComment::Model));
    out->description = ExifText(comments.value(KitComment::ImageDescription));
    const QByteArray date = comments.value(KitComment::DateTimeOriginal);
    SYSTEMTIME shot{};
    // A missing, unparsable or invalid date leaves out->shot zero, which DateMatches takes as
    // unknown. The read still succeeds, because the other fields remain usable.
    if (!date.isEmpty() && ParseDateTimeToSystemTime(ExifText(date), &shot) && IsValidSystemTime(shot))
        out->shot = shot;
    return true;
}

void ReadCamera(PhotoSearch::Subject& subject)
{
    if (subject.cameraKnown)
        return;
    // Set before the read, so a file that cannot be read is tried once and then stands as having
    // no camera.
    subject.cameraKnown = true;
    ExifFields exif;
    if (ReadExifFields(subject.path, &exif))
        subject.camera = exif.model;
}

void ReadUpdate(PhotoSearch::Subject& subject)
{
    if (subject.updateKnown)
        return;
    // Set first here too: a missing file keeps its zero date and is not looked up again.
    subject.updateKnown = true;
    const QFileInfo file(subject.path);
    if (file.exists())
        subject.update = SystemTimeFromDateTime(file.lastModified());
}

// The record's folder levels below the project folder, each followed by '/'.
QString RecordFolder(const _PHOTODATA& record)
{
    QString folder;
    // Stops at the first empty level, so levels after a gap are ignored: "A", "", "C" gives "A/".
    // A record with no first level gives "", the project folder itself.
    for (const QString* level :
         {&record.WorkType, &record.WorkKind, &record.WorkDetail, &record.WorkSpare1, &record.WorkSpare2}) {
        if (level->isEmpty())
            break;
        folder += *level + QLatin1Char('/');
    }
    return folder;
}

// The canonical path without a trailing '/'; empty for a missing folder.
QString CanonicalFolder(const QString& path)
{
    QString canonical = QFileInfo(path).canonicalFilePath();
    // The length test keeps a bare "/" from being cut to an empty string, which would read as a
    // missing folder.
    while (canonical.size() > 1 && canonical.endsWith(QLatin1Char('/')))
        canonical.chop(1);
    return canonical;
}

// The levels of a folder below root ("" for root itself); false when it is not root or inside it.
bool LevelsBelow(const QString& folder, const QString& root, QString* levels)
{
    const QString canonicalRoot = CanonicalFolder(root);
    const QString canonicalFolder = CanonicalFolder(folder);
    // canonicalFilePath returns an empty string for a path that does not exist, and two missing
    // folders must not compare as equal.
    if (canonicalRoot.isEmpty() || canonicalFolder.isEmpty())
        return false;
    if (canonicalFolder == canonicalRoot) {
        levels->clear();
        return true;
    }
    // The slash keeps a neighbour with a longer name out: with root "/p/job", the folder "/p/job2"
    // does not start with "/p/job/". For "/p/job/A/B" the levels become "A/B/", the same form
    // RecordFolder gives.
    const QString prefix = canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + '/';
    if (!canonicalFolder.startsWith(prefix))
        return false;
    *levels = canonicalFolder.mid(prefix.size()) + QLatin1Char('/');
    return true;
}

// An unsorted picture as a record: its name and size, and with readExif its description as the title,
// its Exif date as the shooting date and its camera model.
PhotoSearchResult UnsortedResult(const QFileInfo& file, bool readExif, QString* camera)
{
    PhotoSearchResult result;
    result.path = file.filePath();
    result.record.FileName = file.fileName();
    result.record.filesize = file.size();
    ExifFields exif;
    // When the Exif data is not wanted or cannot be read, title, shooting date and camera keep
    // their empty values and so meet no condition.
    if (readExif && ReadExifFields(result.path, &exif)) {
        result.record.Title = exif.description;
        result.record.ShotDate = exif.shot;
        *camera = exif.model;
    }
    return result;
}

} // namespace

int PhotoSearchConditions::Count() const
{
    // A condition counts when it has both a mode and a value, the same test Matches uses to skip
    // one. A mode chosen with an empty text or a zero limit is therefore no condition.
    int count = 0;
    for (int i = 0; i < TextFieldCount; ++i)
        count += textMode[i] != NoText && !text[i].isEmpty() ? 1 : 0;
    count += sizeMode != NoLimit && sizeLimit > 0 ? 1 : 0;
    count += updateMode != NoLimit && !IsZeroTime(updateDate) ? 1 : 0;
    count += shotMode != NoLimit && !IsZeroTime(shotDate) ? 1 : 0;
    return count;
}

namespace PhotoSearch {

bool TextMatches(const QString& field, const QString& text, int mode)
{
    // An empty text would otherwise be found in any field, since a string both starts with and
    // contains the empty string.
    if (field.isEmpty() || text.isEmpty())
        return false;
    if (mode == PhotoSearchConditions::Prefix)
        return field.startsWith(text, Qt::CaseInsensitive);
    return field.contains(text, Qt::CaseInsensitive);
}

bool Matches(Subject& subject, const PhotoSearchConditions& c)
{
    const _PHOTODATA& record = *subject.record;
    // Cheap record fields first, then the file system, then the picture's Exif fields: with match-all
    // the first failing condition decides, with match-any the first holding one.
    const auto decide = [&](bool holds) { return c.matchAll ? !holds : holds; };
    // The result to return as soon as decide is true: false for match-all, where a condition
    // failed, and true for match-any, where one held.
    const bool decided = !c.matchAll;
    // Indexed by TextField, so the order must follow that enum. The null entry is Camera, which
    // the loop skips because it may need the file; it is tested last.
    const QString* fields[PhotoSearchConditions::TextFieldCount] = {&record.FileName, &record.Title, nullptr,
                                                                    &record.Situation, &record.Place};
    for (int i = 0; i < PhotoSearchConditions::TextFieldCount; ++i) {
        if (!fields[i] || c.textMode[i] == PhotoSearchConditions::NoText || c.text[i].isEmpty())
            continue;
        if (decide(TextMatches(*fields[i], c.text[i], c.textMode[i])))
            return decided;
    }
    if (c.sizeMode != PhotoSearchConditions::NoLimit && c.sizeLimit > 0) {
        const qint64 size = record.filesize;
        // A size of 0 means unknown and meets neither mode. With a limit of 1000, 999 is below and
        // 1000 is at least.
        const bool holds = size > 0 && (c.sizeMode == PhotoSearchConditions::Below ? size < c.sizeLimit
                                                                                   : size >= c.sizeLimit);
        if (decide(holds))
            return decided;
    }
    if (c.shotMode != PhotoSearchConditions::NoLimit && !IsZeroTime(c.shotDate)) {
        if (decide(DateMatches(record.ShotDate, c.shotDate, c.shotMode)))
            return decided;
    }
    if (c.updateMode != PhotoSearchConditions::NoLimit && !IsZeroTime(c.updateDate)) {
        ReadUpdate(subject);
        if (decide(DateMatches(subject.update, c.updateDate, c.updateMode)))
            return decided;
    }
    const int camera = PhotoSearchConditions::Camera;
    if (c.textMode[camera] != PhotoSearchConditions::NoText && !c.text[camera].isEmpty()) {
        ReadCamera(subject);
        if (decide(TextMatches(subject.camera, c.text[camera], c.textMode[camera])))
            return decided;
    }
    // Match-all: every given condition held. Match-any: none did.
    return c.matchAll ? c.Count() > 0 : false;
}

QString RecordPath(const CProjectStore& store, const _PHOTODATA& record, CFolderEntries* entries)
{
    const auto exists = [entries](const QString& path) {
        return entries ? entries->Exists(path) : QFileInfo::exists(path);
    };
    // The parts are joined without adding a separator, so this relies on GetFolder ending in one.
    const QString path = store.GetFolder(true) + RecordFolder(record) + record.FileName;
    if (exists(path))
        return path;
    const QString inBin = store.GetRecycleFolder() + record.FileName;
    // When the file is in neither place the project path is returned, so a result can name a file
    // that does not exist.
    return exists(inBin) ? inBin : path;
}

QList<PhotoSearchResult> Run(const CProjectStore* store, const PhotoSearchConditions& conditions, int place,
                             const QString& folder, bool subFolders)
{
    QList<PhotoSearchResult> results;
    // A search without conditions finds nothing rather than everything, also for match-any.
    if (conditions.Count() == 0)
        return results;
    if (place == UnsortedFolder) {
        if (!FolderExists(folder))
            return results;
        // Reading Exif opens each picture, so it is done only when needed. Title is included
        // because an unsorted picture takes its title from the Exif description.
        const bool readExif = conditions.textMode[PhotoSearchConditions::Title] != 0 ||
                              conditions.textMode[PhotoSearchConditions::Camera] != 0 ||
                              conditions.shotMode != PhotoSearchConditions::NoLimit;
        QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot,
                        subFolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        while (it.hasNext()) {
            it.next();
            const QFileInfo file = it.fileInfo();
            if (!IsSupportedImageFile(file.fileName()))
                continue;
            Subject subject;
            PhotoSearchResult candidate = UnsortedResult(file, readExif, &subject.camera);
            // Marks the camera as read even if that read failed, so Matches does not open the
            // picture a second time.
            subject.cameraKnown = readExif;
            // Points into candidate, which must stay in place until Matches has returned; it is
            // moved into the results only afterwards.
            subject.record = &candidate.record;
            subject.path = candidate.path;
            subject.updateKnown = true;
            subject.update = SystemTimeFromDateTime(file.lastModified());
            if (Matches(subject, conditions))
                results.append(std::move(candidate));
        }
        return results;
    }
    if (!store)
        return results;
    const QString project = store->GetFolder(true);
    QString wanted; // the folder levels place 1 keeps to
    // For the project folder itself wanted stays empty: with subFolders each record passes,
    // without it only records that have no levels.
    if (place == LibraryFolder && !LevelsBelow(folder, project, &wanted))
        return results;
    // The matches first, then the results in one allocation: a result holds a copy of its record.
    std::vector<std::pair<int, QString>> matches;
    // Shared by all rows, so that path lookups can reuse the folder entries already read.
    CFolderEntries entries;
    for (int row = 0; row < store->Photos().size(); ++row) {
        const _PHOTODATA& record = store->Photos().at(row);
        QString levels;
        if (place == LibraryFolder) {
            levels = RecordFolder(record);
            // Both strings end in '/', so "A/" does not take in records of "AB/".
            if (subFolders ? !levels.startsWith(wanted) : levels != wanted)
                continue;
        }
        Subject subject;
        subject.record = &record;
        // The path is only needed for the conditions read from the file, and for the results.
        const bool fileConditions = conditions.textMode[PhotoSearchConditions::Camera] != 0 ||
                                    conditions.updateMode != PhotoSearchConditions::NoLimit;
        if (fileConditions)
            subject.path = RecordPath(*store, record, &entries);
        if (!Matches(subject, conditions))
            continue;
        matches.emplace_back(row, fileConditions ? subject.path : RecordPath(*store, record, &entries));
    }
    results.reserve(qsizetype(matches.size()));
    // The rows are still valid indexes because the store is not changed between the two loops.
    for (auto& [row, path] : matches)
        results.append({store->Photos().at(row), std::move(path), true, row});
    return results;
}

QStringList UpdatedHistory(const QStringList& history, const QString& text)
{
    const QString entry = text.trimmed();
    if (entry.isEmpty())
        return history;
    // With history b, A, c the text " a " gives a, b, c: the new spelling replaces the old one.
    // When the list is full and holds no equal entry, the oldest drops out.
    QStringList updated{entry};
    for (const QString& old : history) {
        if (updated.size() >= kHistoryLength)
            break;
        if (old.isEmpty() || old.compare(entry, Qt::CaseInsensitive) == 0)
            continue;
        updated.append(old);
    }
    return updated;
}

} // namespace PhotoSearch
