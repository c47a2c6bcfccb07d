// Project store: photo rows in the project database.

#include "projectstore.h"
#include "projectstore_p.h"

#include <span>
#include <sys/mman.h>
#include <vector>

using namespace StorePrivate;

namespace {

// Maps photo records and their drawings to the rows of TPhoto and TPhotoAdd, and runs the batches
// and name numbers that depend on those rows. Two sets of column names exist; the standard code
// that LoadPhotos reads from the database picks the set for reading and, through Uses200601, for
// writing. One table per set drives both directions, so a column is described in one place.
// BeginBatch and EndBatch wrap many writes in one transaction, and files noted during the batch
// are settled or dropped with its outcome. The used name numbers are a cache, refilled when marked
// invalid or when the database's data version changes.
const QString kPhotoTable = QStringLiteral("TPhoto");
const QString kRefTable = QStringLiteral("TPhotoAdd");
const QString kFileNameColumn = QStringLiteral("FileName");
const QString kFileNameAddColumn = QStringLiteral("FileNameAdd");

// Says which record field a column belongs to and how its value is converted. Date,
// Representative, Submit and SortNo occur only in the photo tables; the drawing functions let them
// fall to their default branch.
enum class Kind
{
    Text,
    Date,
    Representative,
    Width,
    Height,
    FileSize,
    Submit,
    SortNo
};

struct PhotoColumn
{
    const char16_t* name;
    Kind kind;
    // The record's string field for Kind::Text; null for the other kinds, which name their field
    // in the switches of photoValue and readPhotoValue. A Text entry without it would dereference
    // a null member pointer.
    QString _PHOTODATA::*text = nullptr;
    // The width passed to FitField, both when reading and when writing; unused for kinds other
    // than Text.
    int width = 0;
};

// The columns of each set in the order they are written.
const PhotoColumn kPhotoColumns200601[] = {
    {u"写真ファイル日本語名", Kind::Text, &_PHOTODATA::JapaneseName, PhotoWidth::JapaneseName},
    {u"MediaNo", Kind::Text, &_PHOTODATA::MediaNo, PhotoWidth::MediaNo},
    {u"ﾌｧｲﾙ情報予備", Kind::Text, &_PHOTODATA::FileInfoSpare, PhotoWidth::FileInfoSpare},
    {u"写真タイトル", Kind::Text, &_PHOTODATA::Title, PhotoWidth::Title},
    {u"写真-大分類", Kind::Text, &_PHOTODATA::MajorClass, PhotoWidth::MajorClass},
    {u"写真区分", Kind::Text, &_PHOTODATA::Category, PhotoWidth::Category},
    {u"工種", Kind::Text, &_PHOTODATA::WorkType, PhotoWidth::WorkType},
    {u"種別", Kind::Text, &_PHOTODATA::WorkKind, PhotoWidth::WorkType},
    {u"細別", Kind::Text, &_PHOTODATA::WorkDetail, PhotoWidth::WorkType},
    {u"工種区分予備", Kind::Text, &_PHOTODATA::WorkSpare1, PhotoWidth::WorkType},
    {u"撮影個所", Kind::Text, &_PHOTODATA::Place, PhotoWidth::Place},
    {u"撮影年月日", Kind::Date},
    {u"代表写真", Kind::Representative},
    {u"施工管理値", Kind::Text, &_PHOTODATA::ControlValue, PhotoWidth::Spare},
    {u"請負者説明文", Kind::Text, &_PHOTODATA::ContractorNote, PhotoWidth::Spare},
    {u"Width", Kind::Width},
    {u"Height", Kind::Height},
    {u"filesize", Kind::FileSize},
    {u"提出", Kind::Submit},
    {u"sortNo", Kind::SortNo},
};

// This set has columns for WorkSpare2, ShotSpare, ControlSpare, Situation and PhotoInfoSpare,
// which the 200601 set lacks, but none for Representative. A field without a column in the active
// set is neither loaded nor saved.
const PhotoColumn kPhotoColumns200407[] = {
    {u"ﾌｧｲﾙ名日本語", Kind::Text, &_PHOTODATA::JapaneseName, PhotoWidth::JapaneseName},
    {u"MediaNo", Kind::Text, &_PHOTODATA::MediaNo, PhotoWidth::MediaNo},
    {u"ﾌｧｲﾙ情報予備", Kind::Text, &_PHOTODATA::FileInfoSpare, PhotoWidth::FileInfoSpare},
    {u"ﾀｲﾄﾙ", Kind::Text, &_PHOTODATA::Title, PhotoWidth::Title},
    {u"大分類", Kind::Text, &_PHOTODATA::MajorClass, PhotoWidth::MajorClass},
    {u"写真区分", Kind::Text, &_PHOTODATA::Category, PhotoWidth::Category},
    {u"工種", Kind::Text, &_PHOTODATA::WorkType, PhotoWidth::WorkType},
    {u"種別", Kind::Text, &_PHOTODATA::WorkKind, PhotoWidth::WorkType},
    {u"細別", Kind::Text, &_PHOTODATA::WorkDetail, PhotoWidth::WorkType},
    {u"工種予備1", Kind::Text, &_PHOTODATA::WorkSpare1, PhotoWidth::WorkType},
    {u"工種予備2", Kind::Text, &_PHOTODATA::WorkSpare2, PhotoWidth::WorkType},
    {u"撮影個所", Kind::Text, &_PHOTODATA::Place, PhotoWidth::Place},
    {u"撮影年月日", Kind::Date},
    {u"撮影予備", Kind::Text, &_PHOTODATA::ShotSpare, PhotoWidth::Spare},
    {u"施工管理値", Kind::Text, &_PHOTODATA::ControlValue, PhotoWidth::Spare},
    {u"施工管理値予備", Kind::Text, &_PHOTODATA::ControlSpare, PhotoWidth::Spare},
    {u"状況説明", Kind::Text, &_PHOTODATA::Situation, PhotoWidth::Spare},
    {u"請負者説明", Kind::Text, &_PHOTODATA::ContractorNote, PhotoWidth::Spare},
    {u"写真情報予備", Kind::Text, &_PHOTODATA::PhotoInfoSpare, PhotoWidth::Spare},
    {u"Width", Kind::Width},
    {u"Height", Kind::Height},
    {u"filesize", Kind::FileSize},
    {u"提出", Kind::Submit},
    {u"sortNo", Kind::SortNo},
};

// The drawing counterpart of PhotoColumn, with pointers into _PHOTOADD. A new kind used here also
// needs a case in refValue and readRefValue, or it is written as null and skipped on reading.
struct RefColumn
{
    const char16_t* name;
    Kind kind;
    QString _PHOTOADD::*text = nullptr;
    int width = 0;
};

const RefColumn kRefColumns200601[] = {
    {u"参考図ファイル日本語名", Kind::Text, &_PHOTOADD::JapaneseName, RefWidth::JapaneseName},
    {u"付加情報予備", Kind::Text, &_PHOTOADD::Spare, RefWidth::Spare},
    {u"参考図タイトル", Kind::Text, &_PHOTOADD::Title, RefWidth::Title},
    {u"Width", Kind::Width},
    {u"Height", Kind::Height},
    {u"filesize", Kind::FileSize},
};

const RefColumn kRefColumns200407[] = {
    {u"ﾌｧｲﾙ名日本語", Kind::Text, &_PHOTOADD::JapaneseName, RefWidth::JapaneseName},
    {u"予備", Kind::Text, &_PHOTOADD::Spare, RefWidth::Spare},
    {u"ﾀｲﾄﾙ", Kind::Text, &_PHOTOADD::Title, RefWidth::Title},
    {u"Width", Kind::Width},
    {u"Height", Kind::Height},
    {u"filesize", Kind::FileSize},
};

template <size_t N> std::span<const PhotoColumn> photoColumns(const PhotoColumn (&table)[N])
{
    return std::span<const PhotoColumn>(table, N);
}

std::span<const PhotoColumn> photoColumnsOf(bool set200601)
{
    return set200601 ? photoColumns(kPhotoColumns200601) : photoColumns(kPhotoColumns200407);
}

std::span<const RefColumn> refColumnsOf(bool set200601)
{
    return set200601 ? std::span<const RefColumn>(kRefColumns200601)
                     : std::span<const RefColumn>(kRefColumns200407);
}

// The date column: "YYYY-MM-DD HH:MM:SS", "YYYY-MM" for a day 0 without time, null without a year.
QVariant dateValue(const SYSTEMTIME& date)
{
    if (date.wYear == 0)
        return QVariant();
    // Year 2006, month 4 and zeros for the rest give "2006-04". A day 0 with a time set does not
    // pass this test and is written in the long form with day 00.
    if (date.wDay == 0 && date.wHour == 0 && date.wMinute == 0 && date.wSecond == 0)
        return QString::asprintf("%04d-%02d", date.wYear, date.wMonth);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.wYear, date.wMonth, date.wDay, date.wHour,
                             date.wMinute, date.wSecond);
}

QVariant photoValue(const PhotoColumn& c, const _PHOTODATA& p)
{
    switch (c.kind) {
    case Kind::Text:
        return FitField(p.*c.text, c.width);
    case Kind::Date:
        return dateValue(p.ShotDate);
    case Kind::Representative:
        // The cast keeps the low byte, matching the mask in readPhotoValue: a short of -1 and one
        // of 255 are both written as 255.
        return int(quint8(p.Representative));
    case Kind::Width:
        return p.Width;
    case Kind::Height:
        return p.Height;
    case Kind::FileSize:
        return p.filesize;
    case Kind::Submit:
        return int(p.Submit);
    case Kind::SortNo:
        return p.sortNo;
    }
    return QVariant();
}

// A column's text read row after row: a value equal to the previous row's shares its string, so the many
// photos of one work type or category cost one conversion and one allocation.
class ColumnText
{
public:
    // Meant for one column of one statement, read row by row with the same width; the width is not
    // compared, so another width would still get the old text. The reference is valid until the
    // next Read changes the string, so callers copy it at once.
    const QString& Read(const CDbStatement& row, int column, int width)
    {
        const QByteArrayView bytes = row.TextBytes(column);
        const bool null = bytes.data() == nullptr;
        // Null and empty text compare equal as bytes, so the null flag is compared separately.
        // m_valid forces the conversion on the first row, when there is no previous value.
        if (!m_valid || null != m_null || bytes != QByteArrayView(m_bytes)) {
            m_bytes = bytes.toByteArray();
            m_text = FitField(row.Text(column), width);
            m_null = null;
            m_valid = true;
        }
        return m_text;
    }

private:
    QByteArray m_bytes;
    QString m_text;
    bool m_null = false;
    bool m_valid = false;
};

void readPhotoValue(const PhotoColumn& c, const CDbStatement& row, int column, ColumnText* text,
                    _PHOTODATA* p)
{
    switch (c.kind) {
    case Kind::Text:
        p->*c.text = text->Read(row, column, c.width);
        break;
    case Kind::Date:
        p->ShotDate = ParseDateText(row.Text(column));
        break;
    case Kind::Representative:
        p->Representative = short(row.Int64(column) & 0xFF); // a stored Yes/No "true" reads as 0xFF
        break;
    case Kind::Width:
        p->Width = row.Int(column);
        break;
    case Kind::Height:
        p->Height = row.Int(column);
        break;
    case Kind::FileSize:
        p->filesize = row.Int64(column);
        break;
    case Kind::Submit:
        p->Submit = quint8(row.Int64(column) & 0xFF);
        break;
    case Kind::SortNo:
        p->sortNo = row.Int(column);
        break;
    }
}

QVariant refValue(const RefColumn& c, const _PHOTOADD& r)
{
    switch (c.kind) {
    case Kind::Text:
        return FitField(r.*c.text, c.width);
    case Kind::Width:
        return r.Width;
    case Kind::Height:
        return r.Height;
    case Kind::FileSize:
        return r.filesize;
    default:
        return QVariant();
    }
}

void readRefValue(const RefColumn& c, const CDbStatement& row, int column, ColumnText* text, _PHOTOADD* r)
{
    switch (c.kind) {
    case Kind::Text:
        r->*c.text = text->Read(row, column, c.width);
        break;
    case Kind::Width:
        r->Width = row.Int(column);
        break;
    case Kind::Height:
        r->Height = row.Int(column);
        break;
    case Kind::FileSize:
        r->filesize = row.Int64(column);
        break;
    default:
        break;
    }
}

// The number of a generated name ("P0000012.JPG" -> 12); 0 for any other name.
int nameNumber(const QString& name)
{
    // A prefix letter and seven digits are the least a generated name has, so "P12.JPG" with its
    // seven characters gives 0. The letter itself is not checked; the caller knows which table the
    // name came from.
    if (name.size() < 8)
        return 0;
    bool ok = false;
    const int n = name.mid(1, 7).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// The highest free number below the highest used one, or one above it when 1..highest are all used.
int nextFreeNumber(const std::set<int>& used)
{
    // Used {1, 2, 5} gives 4, then 3 once 4 is taken, then 6. Used {1, 2, 3} gives 4 directly.
    if (used.empty())
        return 1;
    const int highest = *used.rbegin();
    // The numbers are distinct and positive, because nameNumber gives 0 for anything else and
    // zeros are not inserted. A set as large as its highest number therefore has no gap, and the
    // search below is skipped.
    if (int(used.size()) >= highest)
        return highest + 1;
    for (int n = highest - 1; n > 0; --n) {
        if (!used.count(n))
            return n;
    }
    return highest + 1;
}

// Asks for huge pages under a large block: on these machines touching a fresh small page costs far more
// than filling it. Advice only; without huge pages nothing changes.
void adviseHugePages(const void* data, qsizetype bytes)
{
    constexpr quintptr kHugePage = quintptr(2) << 20;
    // The start is rounded up and the end down to 2 MiB, so the advice covers only whole huge
    // pages inside the block and touches no neighbouring memory. A block from 3 MiB to 9 MiB is
    // advised from 4 to 8; one that holds no whole huge page gets no call.
    const quintptr begin = (quintptr(data) + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr end = (quintptr(data) + quintptr(bytes)) & ~(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), size_t(end - begin), MADV_HUGEPAGE);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Reading

BOOL CProjectStore::LoadPhotos(const QString& folder)
{
    // A batch still open belongs to the connection closed below, so it is rolled back first and
    // its waiting files are dropped with its rows. With the depth at 0, a later EndBatch of that
    // batch returns false instead of committing.
    if (m_batch) {
        m_batch->Rollback();
        m_batch.reset();
        m_batchDepth = 0;
        DropUnfinished();
    }
    m_db.Close();
    ForgetNumbers();
    if (!OpenPhotoDb(folder, &m_db, false))
        return Report(DbError(m_db));

    // These defaults stand when the version table is missing or empty. The code must be settled
    // before the rows are read, since it chooses the column set below.
    m_info.StandardCode = kDefaultStandardCode;
    m_info.StandardName = kDefaultStandardName;
    {
        CDbStatement ver(m_db, QStringLiteral("SELECT * FROM \"ver\""));
        if (ver.IsValid() && ver.Next()) {
            m_info.StandardCode = ver.Text(ver.ColumnIndex(QStringLiteral("基準XML")));
            m_info.StandardName = ver.Text(ver.ColumnIndex(QStringLiteral("基準名"))) +
                                  ver.Text(ver.ColumnIndex(QStringLiteral("基準版")));
        }
    }

    // The list is sized once: a project of many photos would otherwise move its records at each growth.
    qsizetype rowCount = 0;
    {
        CDbStatement count(m_db, QStringLiteral("SELECT COUNT(*) FROM \"TPhoto\""));
        if (count.IsValid() && count.Next())
            rowCount = qsizetype(count.Int64(0));
    }
    CDbStatement photos(m_db, QStringLiteral("SELECT * FROM \"TPhoto\" ORDER BY \"FileName\""));
    CDbStatement drawings(
        m_db, QStringLiteral("SELECT * FROM \"TPhotoAdd\" ORDER BY \"FileName\", \"FileNameAdd\""));
    // Records, index and counts are emptied before the statements are checked, so a failure from
    // here on does not leave the previous project's photos in the list.
    m_photos.clear();
    m_photos.reserve(rowCount);
    // Must come between reserve and the first record: the advice is about pages not yet touched.
    // The row count only sizes the list, which still grows if more rows arrive.
    adviseHugePages(m_photos.constData(), m_photos.capacity() * qsizetype(sizeof(_PHOTODATA)));
    m_refusedRows.clear();
    m_index.clear();
    m_indexValid = false;
    m_info.PhotoCount = 0;
    m_info.RefCount = 0;
    if (!photos.IsValid() || !drawings.IsValid())
        return Report(DbError(m_db));
    const BOOL read = m_info.StandardCode == kStandardCode200601 ? ReadPhotos200601(&photos, &drawings)
                                                                 : ReadPhotos200407(&photos, &drawings);
    // A read that broke off may have left part of the photos in the list. They are cleared, so
    // that a partial list is not taken for the whole project.
    if (!read) {
        Report(DbError(m_db));
        m_photos.clear();
        m_indexValid = false;
        return false;
    }
    m_info.PhotoCount = GetPhotoCount();
    return true;
}

BOOL CProjectStore::ReadPhotos200407(CDbStatement* photos, CDbStatement* drawings)
{
    return ReadPhotos(photos, drawings, false);
}

BOOL CProjectStore::ReadPhotos200601(CDbStatement* photos, CDbStatement* drawings)
{
    return ReadPhotos(photos, drawings, true);
}

BOOL CProjectStore::ReadPhotos(CDbStatement* photos, CDbStatement* drawings, bool set200601)
{
    // Works in two passes: all photos first, then the drawings, each attached to its photo by file
    // name. Rows are appended to m_photos, which the caller has emptied. False means a statement
    // failed, and the list may then be incomplete.
    const std::span<const PhotoColumn> columns = photoColumnsOf(set200601);
    // A column the table lacks (sortNo of an old read-only file, say) stays at its zero value.
    QList<int> photoIndex;
    // photoIndex runs parallel to columns: entry i is the position of columns[i] in the result,
    // negative when the table has no such column. Looking the positions up once saves a search by
    // name for each row.
    for (const PhotoColumn& c : columns)
        photoIndex.append(photos->ColumnIndex(QString::fromUtf16(c.name)));
    const int fileNameColumn = photos->ColumnIndex(kFileNameColumn);

    std::vector<ColumnText> photoTexts(columns.size());
    while (photos->Next()) {
        // The record is built in place in the list to spare a move, and taken out again if its
        // name is refused. The reference must not be used after removeLast.
        _PHOTODATA& photo = m_photos.emplace_back();
        photo.FileName = FitField(photos->Text(fileNameColumn), PhotoWidth::FileName);
        // A name is joined to the project folder: a path in its place is never loaded nor acted on.
        if (!IsPlainName(photo.FileName)) {
            // The name is taken from the row again, not from the record, whose copy has gone
            // through FitField.
            m_refusedRows << photos->Text(fileNameColumn);
            m_photos.removeLast();
            continue;
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            if (photoIndex.at(int(i)) >= 0)
                readPhotoValue(columns[i], *photos, photoIndex.at(int(i)), &photoTexts[i], &photo);
        }
    }
    // Next ends the loop after the last row and also on an error; only HasError tells the two
    // apart.
    if (photos->HasError())
        return false;
    // FindPhoto needs the index for the drawings below. No photo is added or removed after this
    // point, so the row numbers it gives stay right.
    RebuildIndex();

    const std::span<const RefColumn> refColumns = refColumnsOf(set200601);
    QList<int> refIndex;
    for (const RefColumn& c : refColumns)
        refIndex.append(drawings->ColumnIndex(QString::fromUtf16(c.name)));
    const int ownerColumn = drawings->ColumnIndex(kFileNameColumn);
    const int nameAddColumn = drawings->ColumnIndex(kFileNameAddColumn);
    int refCount = 0;
    std::vector<ColumnText> refTexts(refColumns.size());
    while (drawings->Next()) {
        // A drawing whose photo is gone is left out; it must not cost other photos their drawings.
        const int owner = FindPhoto(drawings->Text(ownerColumn));
        if (owner < 0)
            continue;
        _PHOTOADD ref;
        ref.FileNameAdd = FitField(drawings->Text(nameAddColumn), RefWidth::FileNameAdd);
        if (!IsPlainName(ref.FileNameAdd)) {
            m_refusedRows << drawings->Text(nameAddColumn);
            continue;
        }
        for (size_t i = 0; i < refColumns.size(); ++i) {
            if (refIndex.at(int(i)) >= 0)
                readRefValue(refColumns[i], *drawings, refIndex.at(int(i)), &refTexts[i], &ref);
        }
        // The drawings arrive ordered by photo name and then drawing name, so each photo's Refs
        // end up in name order.
        m_photos[owner].Refs.append(std::move(ref));
        ++refCount;
    }
    if (drawings->HasError())
        return false;
    m_info.RefCount += refCount;
    return true;
}

BOOL CProjectStore::HasItemTable()
{
    // Opens the project's database on demand when it is not open yet; without a project folder
    // there is nothing to open and the answer is false. A database opened here stays open in m_db.
    if (!m_db.IsOpen() && (GetFolder(true).isEmpty() || !OpenPhotoDb(GetFolder(true), &m_db, false)))
        return false;
    CDbStatement items(m_db, QStringLiteral("SELECT * FROM \"MItem\""));
    if (!items.IsValid())
        return false;
    // One step is enough to bring out a read error. Whether it gives a row does not matter: an
    // empty table still counts as present.
    items.Next();
    return items.HasError() ? false : true;
}

// ---------------------------------------------------------------------------------------------------
// Writing

bool CProjectStore::Uses200601() const
{
    // The same test LoadPhotos makes, so a record is written back to the set of columns it was
    // read from.
    return m_info.StandardCode == kStandardCode200601;
}

bool CProjectStore::CheckDbOpen()
{
    if (m_db.IsOpen())
        return true;
    return Report({.what = QStringLiteral("データベースが開かれていません。"),
                   .caption = kImportCaption,
                   .icon = MB_ICONERROR});
}

void CProjectStore::SetPhotoFields200407(ColumnValues* row, const _PHOTODATA* photo)
{
    for (const PhotoColumn& c : kPhotoColumns200407)
        row->append({QString::fromUtf16(c.name), photoValue(c, *photo)});
}

void CProjectStore::SetPhotoFields200601(ColumnValues* row, const _PHOTODATA* photo)
{
    for (const PhotoColumn& c : kPhotoColumns200601)
        row->append({QString::fromUtf16(c.name), photoValue(c, *photo)});
}

void CProjectStore::SetReferenceFields200407(ColumnValues* row, const _PHOTOADD* ref)
{
    for (const RefColumn& c : kRefColumns200407)
        row->append({QString::fromUtf16(c.name), refValue(c, *ref)});
}

void CProjectStore::SetReferenceFields200601(ColumnValues* row, const _PHOTOADD* ref)
{
    for (const RefColumn& c : kRefColumns200601)
        row->append({QString::fromUtf16(c.name), refValue(c, *ref)});
}

namespace {

QString insertStatement(const QString& table, const QStringList& keyColumns, const QList<QString>& columns)
{
    // The key columns come first in the statement, so callers must put the key values ahead of the
    // others. One key and two columns give three names and three question marks.
    QStringList names;
    for (const QString& k : keyColumns)
        names.append(SqlIdentifier(k));
    for (const QString& c : columns)
        names.append(SqlIdentifier(c));
    QStringList marks;
    marks.fill(QStringLiteral("?"), names.size());
    // The three texts go into one arg call, which replaces all the places at once; in chained
    // calls a "%2" inside a name would be taken for a place.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(SqlIdentifier(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

} // namespace

bool CProjectStore::WritePhotoRow(const _PHOTODATA* photo, bool insertOnly)
{
    ColumnValues row;
    if (Uses200601())
        SetPhotoFields200601(&row, photo);
    else
        SetPhotoFields200407(&row, photo);
    QStringList columns;
    QVariantList values;
    for (const ColumnValue& cv : row) {
        columns.append(cv.column);
        values.append(cv.value);
    }
    const QString fileName = FitField(photo->FileName, PhotoWidth::FileName);

    // Without insertOnly the row is updated first, and inserted only when no row has this file
    // name. With insertOnly the update is skipped, and a failing insert is reported.
    if (!insertOnly) {
        QStringList sets;
        for (const QString& c : columns)
            sets.append(SqlIdentifier(c) + QStringLiteral(" = ?"));
        const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                   .arg(SqlIdentifier(kPhotoTable), sets.join(QStringLiteral(", ")),
                                        SqlIdentifier(kFileNameColumn));
        // The file name is bound last because its mark stands in the WHERE clause, after those of
        // the SET list; in the insert below it comes first.
        if (!m_db.Execute(update, values + QVariantList{fileName})) {
            Report(DbError(m_db, MB_ICONERROR));
            return false;
        }
        if (m_db.Changes() > 0)
            return true;
    }
    if (!m_db.Execute(insertStatement(kPhotoTable, {kFileNameColumn}, columns),
                      QVariantList{fileName} + values)) {
        Report(DbError(m_db, MB_ICONERROR));
        return false;
    }
    // Keeps a valid number cache in step with the new row. An invalid cache needs nothing, since
    // UsedNumbers reads the table again before using it.
    if (m_numbersValid) {
        if (const int n = nameNumber(fileName))
            m_photoNumbers.insert(n);
    }
    return true;
}

BOOL CProjectStore::InsertPhoto(const _PHOTODATA* photo)
{
    if (!CheckDbOpen())
        return false;
    return WritePhotoRow(photo, true);
}

BOOL CProjectStore::SavePhoto(const _PHOTODATA* photo)
{
    if (!CheckDbOpen())
        return false;
    if (!WritePhotoRow(photo, false))
        return false;
    // Set only once the row is written. InsertPhoto leaves this flag alone, so its callers have to
    // see to it themselves.
    m_bModified = true;
    return true;
}

BOOL CProjectStore::SaveReferences(const _PHOTODATA* photo)
{
    if (!CheckDbOpen())
        return false;
    const QString fileName = FitField(photo->FileName, PhotoWidth::FileName);
    // The old rows are deleted and the present Refs inserted under one transaction, so the
    // database does not keep a photo with only some of its drawings. For a photo without Refs only
    // the deletion runs.
    CDbTransaction transaction(m_db);
    bool ok = transaction.IsActive() &&
              m_db.Execute(QStringLiteral("DELETE FROM \"TPhotoAdd\" WHERE \"FileName\" = ?"), {fileName});
    for (int i = 0; ok && i < photo->Refs.size(); ++i) {
        const _PHOTOADD& ref = photo->Refs.at(i);
        ColumnValues row;
        if (Uses200601())
            SetReferenceFields200601(&row, &ref);
        else
            SetReferenceFields200407(&row, &ref);
        QStringList columns;
        // Photo name and drawing name lead the values, in the order of the two key columns passed
        // to insertStatement.
        QVariantList values{fileName, FitField(ref.FileNameAdd, RefWidth::FileNameAdd)};
        for (const ColumnValue& cv : row) {
            columns.append(cv.column);
            values.append(cv.value);
        }
        ok = m_db.Execute(insertStatement(kRefTable, {kFileNameColumn, kFileNameAddColumn}, columns), values);
    }
    ok = ok && transaction.Commit();
    // Drawing names may have gone or come, so the number cache is read afresh at the next request,
    // also after a failure.
    m_numbersValid = false;
    if (!ok) {
        Report(DbError(m_db, MB_ICONERROR));
        return false;
    }
    m_bModified = true;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Batches

bool CProjectStore::BeginBatch()
{
    if (!m_db.IsOpen())
        return false;
    // Only the outermost call starts a transaction; inner ones just raise the depth and join it.
    // Two nested batches go 0, 1, 2 and back, and the commit comes when EndBatch reaches 0.
    if (m_batchDepth++ > 0)
        return true;
    m_batch = std::make_unique<CDbTransaction>(m_db);
    if (m_batch->IsActive())
        return true;
    // Back to depth 0, so that an EndBatch without a started batch returns false and the next
    // BeginBatch tries a new transaction.
    m_batch.reset();
    m_batchDepth = 0;
    Report(DbError(m_db, MB_ICONERROR));
    return false;
}

bool CProjectStore::EndBatch()
{
    if (m_batchDepth == 0)
        return false;
    // True from an inner batch means only that the level was closed. Whether the rows were
    // committed is known from the outermost call.
    if (--m_batchDepth > 0)
        return true;
    const bool committed = m_batch && m_batch->Commit();
    // The transaction object goes before files are settled or photos reloaded; LoadPhotos would
    // otherwise find m_batch set and roll it back again.
    m_batch.reset();
    if (committed) {
        SettleUnfinished();
        return true;
    }
    // The rows of the batch are gone: make the records agree with the file again.
    Report(DbError(m_db, MB_ICONERROR));
    // The files' rows did not get in, so the files go before the reload. LoadPhotos then replaces
    // the records changed in memory during the batch and forgets the cached numbers.
    DropUnfinished();
    const QString folder = GetFolder(true);
    if (!folder.isEmpty())
        LoadPhotos(folder);
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Names

void CProjectStore::ForgetNumbers()
{
    m_numbersValid = false;
    m_photoNumbers.clear();
    m_refNumbers.clear();
}

std::set<int>& CProjectStore::UsedNumbers(QChar prefix)
{
    // Another process that committed to the file since the last look makes the numbers stale.
    const qint64 version = m_db.IsOpen() ? m_db.DataVersion() : -1;
    if (!m_numbersValid || version != m_numbersDataVersion) {
        m_photoNumbers.clear();
        m_refNumbers.clear();
        if (m_db.IsOpen()) {
            CDbStatement photos(m_db, QStringLiteral("SELECT \"FileName\" FROM \"TPhoto\""));
            while (photos.Next()) {
                // Names without a generated number give 0 and are left out, so they do not affect
                // the next free number.
                if (const int n = nameNumber(photos.Text(0)))
                    m_photoNumbers.insert(n);
            }
            CDbStatement refs(m_db, QStringLiteral("SELECT \"FileNameAdd\" FROM \"TPhotoAdd\""));
            while (refs.Next()) {
                if (const int n = nameNumber(refs.Text(0)))
                    m_refNumbers.insert(n);
            }
        }
        m_numbersValid = true;
        m_numbersDataVersion = version;
    }
    // Any prefix other than 'D' gets the photo numbers. The reference is to the member itself, so
    // a later call may refill the set behind it.
    return prefix == QLatin1Char('D') ? m_refNumbers : m_photoNumbers;
}

int CProjectStore::NewPhotoName(QString* out)
{
    // The name is only proposed, not reserved: the number counts as used once WritePhotoRow has
    // inserted the row, and until then another call can give the same name. Number 12 gives
    // "P0000012.JPG".
    const int n = nextFreeNumber(UsedNumbers(QLatin1Char('P')));
    *out = QString::asprintf("P%07d.JPG", n);
    return n;
}

int CProjectStore::NewReferenceName(QString* out, const QString& ext)
{
    // ext must bring its own dot: 12 with ".TIF" gives "D0000012.TIF", and an empty ext gives
    // ".JPG". As with photos, the number is not reserved here.
    const int n = nextFreeNumber(UsedNumbers(QLatin1Char('D')));
    *out = QString::asprintf("D%07d", n) + (ext.isEmpty() ? QStringLiteral(".JPG") : ext);
    return n;
}
