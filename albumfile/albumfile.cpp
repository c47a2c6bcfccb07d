/*
 * Keeps an album as keyed records in the list-file base class. The header and the image-name table
 * live in memory and reach the file through Flush, while pages, pictures and texts go straight
 * through ReadRecord and WriteRecord. Page changes that renumber write a journal first; runJournal
 * then moves the records one page at a time, and a writable Open runs a journal it finds. A failed
 * read leaves its reason in m_readReason, which the message texts pick up.
 */
#include "albumfile.h"

#include "appmsgbox.h"
#include "codec.h"

#include <QFileInfo>

#include <QtEndian>

CAlbumFile g_albumFile;

namespace {

const char kAlbumMagic[] = "[TOVIKALBUMFILE]";
constexpr quint16 kAlbumVersion = 256;

const QString kAlbumCaption = QStringLiteral("アルバム作成");
const QString kAlbumReadCaption = QStringLiteral("データ読み込み");
const QString kTooManyFramesText = QStringLiteral("1ページに置ける写真・図面の枠は63個までです。");
const QString kTooManyTextsText = QStringLiteral("1ページに置けるテキストは63個までです。");
const QString kTooManyPagesText = QStringLiteral("アルバムのページは4095ページまでです。");
const QString kTooManyImagesText = QStringLiteral("アルバムに登録できる図は4095個までです。");
const QString kUnsupportedText =
    QStringLiteral("アルバムの画像が対応していない形式で保存されているため、表示できません。");
const QString kUnfinishedText = QStringLiteral(
    "アルバムのページの入れ替えが途中で終わっています。アルバムを編集用に開き直してください。");
const QString kOpenFailedText = QStringLiteral("アルバムを開けませんでした。");

// What a record is, for the reason of a failed read.
QString recordName(quint32 key)
{
    if (key == AlbumKey::Header)
        return QStringLiteral("アルバムの見出し");
    if (key == AlbumKey::Template)
        return QStringLiteral("アルバムのレイアウト");
    // The page number is split inside the key: its low eight bits sit in bits 4-11, its high four
    // in bits 18-21. Page 300 (0x12C) is stored as 0x2C and 1.
    const int page = int((key >> 4 & 0xFF) | (key >> 10 & 0xF00));
    switch (AlbumKey::Kind(key)) {
    case AlbumKey::KindPageHeader:
        return (key & AlbumKey::SequenceMask) == 0 ? QStringLiteral("%1ページの見出し").arg(page)
                                                   : QStringLiteral("%1ページの項目の一覧").arg(page);
    case AlbumKey::KindFigure:
        return QStringLiteral("図（%1番）").arg(key >> 12 & 0xFFF);
    case AlbumKey::KindPhoto:
        return QStringLiteral("%1ページの写真").arg(page);
    case AlbumKey::KindDrawing:
        return QStringLiteral("%1ページの図面").arg(page);
    case AlbumKey::KindText:
        return QStringLiteral("%1ページのテキスト").arg(page);
    default:
        return QStringLiteral("記録（キー %1）").arg(key, 0, 16);
    }
}

bool isJpeg(const QByteArray& b)
{
    return b.startsWith("\xFF\xD8\xFF");
}
bool isPng(const QByteArray& b)
{
    return b.startsWith("\x89PNG\r\n\x1A\n");
}

// The name as the table stores it: what CP932 makes of it (a typed 〜 becomes ～).
QString storedName(const QString& name)
{
    return Sjis::Decode(Sjis::Encode(name));
}

QByteArray albumLe32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

} // namespace

// Fixed little-endian layout: key at 0, op at 4, phase at 6, page at 8, oldCount at 12, current at
// 16. The last four bytes stay zero.
QByteArray CAlbumFile::Journal::ToBytes() const
{
    QByteArray b(Size, '\0');
    qToLittleEndian<quint32>(AlbumKey::Journal, b.data());
    qToLittleEndian<quint16>(op, b.data() + 4);
    qToLittleEndian<quint16>(phase, b.data() + 6);
    qToLittleEndian<qint32>(page, b.data() + 8);
    qToLittleEndian<qint32>(oldCount, b.data() + 12);
    qToLittleEndian<qint32>(current, b.data() + 16);
    return b;
}

bool CAlbumFile::Journal::FromBytes(const QByteArray& b)
{
    if (b.size() < Size)
        return false;
    op = qFromLittleEndian<quint16>(b.constData() + 4);
    phase = qFromLittleEndian<quint16>(b.constData() + 6);
    page = qFromLittleEndian<qint32>(b.constData() + 8);
    oldCount = qFromLittleEndian<qint32>(b.constData() + 12);
    current = qFromLittleEndian<qint32>(b.constData() + 16);
    // The page numbers drive the loops of runJournal, so values out of range reject the whole
    // journal. current may be one past MaxPage, because deleting page 4095 starts with current =
    // 4096.
    const bool pagesOk =
        page >= 1 && page <= AlbumKey::MaxPage && oldCount >= 0 && oldCount <= AlbumKey::MaxPage;
    return (op == DeleteOp || op == InsertOp) && pagesOk && current >= 0 && current <= AlbumKey::MaxPage + 1;
}

CAlbumFile::CAlbumFile()
{
    SetMagic(kAlbumMagic, kAlbumVersion);
}

// Closes while this class's overrides still apply: once the base destructor runs, a virtual Flush
// would no longer reach the one that writes the header and the names.
CAlbumFile::~CAlbumFile()
{
    CAlbumFile::Close();
}

int CAlbumFile::QualityFactorFor(int percent)
{
    // Integer division drops the remainder: 75 % gives 5150 / 100 = 51.
    return (20000 - 198 * percent) / 100;
}

BOOL CAlbumFile::Open(const QString& path, BOOL create, BOOL readOnly)
{
    if (!QZListFile::Open(path, create, readOnly))
        return 0;
    SetSlack(0);
    m_header = AlbumHeader();
    m_names.clear();
    m_unsupportedFound = false;
    m_pictureProblem = {};
    if (create) {
        m_header.version = kAlbumVersion;
        return 1;
    }
    QZListRecord record;
    if (!ReadRecord(AlbumKey::Header, &record)) {
        // Damage that cut the chain short is why the header is missing.
        const QString why =
            IsDamaged() ? QStringLiteral("ファイルが破損しています。%1").arg(DamageReason()) : m_readReason;
        // With the modified flag down, Close skips Flush, which could otherwise store the default
        // header set above.
        SetModified(false);
        Close();
        return RefuseOpen(kOpenFailedText, why);
    }
    m_header.FromBytes(record.data);
    m_qualityFactor = QualityFactorFor(m_header.quality);
    ReadNameTable();
    SetModified(false);

    // Looked for only after the header and the names are loaded, because runJournal writes both
    // back when it ends. A journal that FromBytes rejects is passed over and the album opens as it
    // stands.
    QZListRecord journalRecord;
    Journal journal;
    if (ReadRecord(AlbumKey::Journal, &journalRecord) && journal.FromBytes(journalRecord.data)) {
        if (IsReadOnly()) {
            // Pages half moved would show a mixture; the next writable open finishes the change.
            Close();
            return RefuseOpen(kUnfinishedText,
                              journal.op == Journal::DeleteOp
                                  ? QStringLiteral("%1ページの削除が途中です。").arg(journal.page)
                                  : QStringLiteral("%1ページの挿入が途中です。").arg(journal.page));
        }
        runJournal(journal);
    }
    return 1;
}

// Works through a local reader object, so the album open in g_albumFile is untouched. out may be
// null and is filled only when the record was found.
QZPeekResult CAlbumFile::ReadHeaderOnly(const QString& path, AlbumHeader* out)
{
    const CAlbumFile reader;
    QByteArray bytes;
    const QZPeekResult result = reader.PeekRecord(path, AlbumKey::Header, &bytes, AlbumHeader::RecordSize);
    if (result == QZPeekResult::Found && out)
        out->FromBytes(bytes);
    return result;
}

// Turns the in-memory header and names into records before the base class flushes, so they go out
// with the rest. A read-only or unmodified album gets only the base flush.
void CAlbumFile::Flush()
{
    if (IsOpen() && !IsReadOnly() && IsModified()) {
        WriteRecord(AlbumKey::Header, m_header.ToBytes());
        WriteNameTable();
    }
    QZListFile::Flush();
}

void CAlbumFile::Close()
{
    if (!IsOpen())
        return;
    // Must come before m_names is cleared, or Flush would store an empty name table.
    if (IsModified())
        Flush();
    m_names.clear();
    QZListFile::Close();
}

bool CAlbumFile::BeginUpdate()
{
    if (!QZListFile::BeginUpdate())
        return false;
    // Copied only once the base class has begun the update, so a refused call leaves an earlier
    // copy as it was.
    m_savedHeader = m_header;
    m_savedNames = m_names;
    return true;
}

void CAlbumFile::RollbackUpdate()
{
    if (!InUpdate())
        return;
    // The base class takes care of the records; the header and the names are held outside them and
    // would keep the abandoned changes without the two copies.
    QZListFile::RollbackUpdate();
    m_header = m_savedHeader;
    m_names = m_savedNames;
}

bool CAlbumFile::failRead(const QString& reason)
{
    m_readReason = reason;
    return false;
}

// Reports a missing, a cut-off and a damaged record as different reasons. Success does not clear
// an older reason, so m_readReason is meaningful only directly after a failure.
BOOL CAlbumFile::ReadRecord(quint32 key, QZListRecord* out, int maxBytes)
{
    const int index = FindKey(key);
    if (index < 0)
        return failRead(QStringLiteral("%1の記録がありません。").arg(recordName(key)));
    if (ReadAt(index, out, maxBytes))
        return 1;
    const QZListIndexEntry& entry = GetEntry(index);
    // A block that ends beyond the real file size means the file was cut: offset 900 with block
    // size 200 needs 1100 bytes, which a file of 1000 cannot hold. The sum is taken in 64 bits so
    // that it cannot wrap.
    if (qint64(entry.offset) + entry.blockSize > QFileInfo(GetPath()).size())
        return failRead(
            QStringLiteral("ファイルが途中で切れていて、%1の記録が足りません。").arg(recordName(key)));
    return failRead(QStringLiteral("%1の記録が壊れています。").arg(recordName(key)));
}

bool CAlbumFile::checkRead(quint32 key, bool read)
{
    return read || failRead(QStringLiteral("%1の記録の中身が正しくありません。").arg(recordName(key)));
}

BOOL CAlbumFile::WriteRecord(quint32 key, const QByteArray& data)
{
    const int index = FindKey(key);
    if (index >= 0)
        return ReplaceAt(index, {key, data}) == 1;
    return InsertAt(-1, {key, data}) >= 0;
}

BOOL CAlbumFile::DeleteRecord(quint32 key)
{
    const int index = FindKey(key);
    // A key without a record gives false, so a caller that accepts a missing record has to check
    // FindKey itself, as DeleteImage does.
    return index >= 0 && DeleteAt(index);
}

bool CAlbumFile::decodePicture(quint32 key, const QByteArray& bytes, KitBitmap* out, QSize atLeast)
{
    // Pictures are JPEG or PNG; anything else is refused rather than guessed at.
    if (!isJpeg(bytes) && !isPng(bytes)) {
        // The flag is separate from the stored problem because TakePictureProblem empties the
        // latter; without the flag the next unsupported picture would be reported again. An empty
        // picture is a failed read but not an unsupported format.
        if (!bytes.isEmpty() && !m_unsupportedFound) {
            m_unsupportedFound = true;
            m_pictureProblem = {kUnsupportedText, {}, {}, kAlbumReadCaption, MB_ICONWARNING};
        }
        return failRead(bytes.isEmpty()
                            ? QStringLiteral("%1の画像がありません。").arg(recordName(key))
                            : QStringLiteral("%1の画像の形式に対応していません。").arg(recordName(key)));
    }
    // A default QSize is -1 x -1, so callers that give no size take the full-size path.
    const bool reduced = atLeast.width() > 0 && atLeast.height() > 0;
    const int result = reduced ? KitLoadMemoryReduced(bytes, out, atLeast.width(), atLeast.height())
                               : KitLoadMemory(bytes, out);
    return result >= KitError::Success ||
           failRead(QStringLiteral("%1の画像を読み込めません。").arg(recordName(key)));
}

// Callers encode before they touch the file, so a null image or a failed encoding leaves the
// stored record as it was.
bool CAlbumFile::encodePicture(const KitBitmap& image, bool png, QByteArray* out) const
{
    if (image.IsNull())
        return false;
    const int result = png ? KitSaveMemory(image, out, KitFormat::Png, 32, m_qualityFactor)
                           : KitSaveMemory(image, out, KitFormat::Compressed, 24, m_qualityFactor);
    return result >= KitError::Success && !out->isEmpty();
}

BOOL CAlbumFile::ReadImage(quint32 key, AlbumImageRecord* out)
{
    // Cleared first, so a failed read cannot leave the picture of an earlier call in out.
    out->image = KitBitmap();
    QZListRecord record;
    if (!ReadRecord(key, &record) || !checkRead(key, out->FromBytes(record.data)))
        return 0;
    return decodePicture(key, record.data.mid(AlbumImageRecord::Size), &out->image);
}

BOOL CAlbumFile::WriteImage(quint32 key, AlbumImageRecord* record, BOOL withData, BOOL png)
{
    if (!writable())
        return 0;
    record->key = key;
    const int index = FindKey(key);
    // The fixed part alone can be rewritten only where a record already exists. For a new key
    // withData is ignored and the picture is encoded too, as there is none stored to keep.
    if (index >= 0 && !withData)
        return OverwriteAt(index, record->ToBytes());
    QByteArray picture;
    if (!encodePicture(record->image, png, &picture))
        return 0;
    return WriteRecord(key, record->ToBytes() + picture);
}

BOOL CAlbumFile::ReadPhoto(quint32 key, AlbumPhotoRecord* out)
{
    out->image = KitBitmap();
    QZListRecord record;
    if (!ReadRecord(key, &record) || !checkRead(key, out->FromBytes(record.data)))
        return 0;
    return decodePicture(key, record.data.mid(AlbumPhotoRecord::Size), &out->image);
}

// stored receives the fixed part and the encoded picture exactly as read, and is assigned only
// after decoding succeeded; on failure the caller's bytes stay unchanged.
BOOL CAlbumFile::ReadPhotoRecord(quint32 key, AlbumPhotoRecord* out, QByteArray* stored, QSize atLeast)
{
    out->image = KitBitmap();
    QZListRecord record;
    if (!ReadRecord(key, &record) || !checkRead(key, out->FromBytes(record.data)))
        return 0;
    if (!decodePicture(key, record.data.mid(AlbumPhotoRecord::Size), &out->image, atLeast))
        return 0;
    *stored = record.data;
    return 1;
}

// Follows the same path as WriteImage, but the picture is always encoded as JPEG.
BOOL CAlbumFile::WritePhoto(quint32 key, AlbumPhotoRecord* record, BOOL withData)
{
    if (!writable())
        return 0;
    record->key = key;
    const int index = FindKey(key);
    if (index >= 0 && !withData)
        return OverwriteAt(index, record->ToBytes());
    QByteArray picture;
    if (!encodePicture(record->image, false, &picture))
        return 0;
    return WriteRecord(key, record->ToBytes() + picture);
}

BOOL CAlbumFile::ReadText(quint32 key, AlbumTextRecord* out)
{
    QZListRecord record;
    return ReadRecord(key, &record, AlbumTextRecord::Size) && checkRead(key, out->FromBytes(record.data));
}

BOOL CAlbumFile::ReadPageInfo(int page, AlbumPageInfo* out, BOOL withImage)
{
    out->image = KitBitmap();
    QZListRecord record;
    const quint32 key = AlbumKey::PageHeaderKey(page);
    // A limit of 0 reads the whole record. Without the image only the fixed part is fetched, which
    // spares recomputeTotals from loading a picture for each page.
    if (!ReadRecord(key, &record, withImage ? 0 : AlbumPageInfo::Size))
        return 0;
    if (!checkRead(key, out->FromBytes(record.data)))
        return 0;
    return !withImage || decodePicture(key, record.data.mid(AlbumPageInfo::Size), &out->image);
}

// Picks one of three writes: a new page is inserted, an existing one is replaced when its image is
// wanted, otherwise only its fixed part is overwritten and the picture stored behind it stays.
// Asking for the image while info->image is null replaces the record with the fixed part alone and
// so drops the stored picture.
BOOL CAlbumFile::WritePageInfo(AlbumPageInfo* info, BOOL deleteFirst, BOOL withImage)
{
    if (!writable() || info->page < 1)
        return 0;
    if (info->page > AlbumKey::MaxPage) {
        AppMsgBox(kTooManyPagesText, kAlbumCaption, MB_ICONWARNING);
        return 0;
    }
    // This also removes the page's item list, photos and texts, so they have to be written after
    // this call, not before it. FindKey below must run after the deletion to see that the header
    // is gone.
    if (deleteFirst && !DeletePage(info->page, false))
        return 0;
    info->key = AlbumKey::PageHeaderKey(info->page);
    const int index = FindKey(info->key);
    QByteArray bytes = info->ToBytes();
    if (!info->image.IsNull() && (withImage || index < 0)) {
        QByteArray picture;
        if (!encodePicture(info->image, false, &picture))
            return 0;
        bytes += picture;
    }
    BOOL result;
    if (index < 0)
        result = InsertAt(-1, {info->key, bytes}) >= 0;
    else if (withImage)
        result = ReplaceAt(index, {info->key, bytes}) == 1;
    else
        result = OverwriteAt(index, bytes.left(AlbumPageInfo::Size));
    // Writing past the end extends the album: page 8 in an album of 5 makes the count 8, and pages
    // 6 and 7 add nothing to the totals while they have no header.
    if (info->page > m_header.pageCount)
        m_header.pageCount = info->page;
    recomputeTotals();
    SetModified();
    return result;
}

// Counts afresh from the page headers instead of adjusting the old totals. A page whose header
// cannot be read adds nothing.
void CAlbumFile::recomputeTotals()
{
    m_header.photoTotal = 0;
    m_header.figureTotal = 0;
    for (int page = 1; page <= m_header.pageCount; ++page) {
        AlbumPageInfo info;
        if (ReadPageInfo(page, &info, false)) {
            m_header.photoTotal += info.photoCount;
            m_header.figureTotal += info.figureCount;
        }
    }
}

BOOL CAlbumFile::ReadPageItems(quint32 key, AlbumPageItems* out, BOOL skipPlaceholders)
{
    QZListRecord record;
    if (!ReadRecord(key, &record))
        return 0;
    // Filled and filtered in a local copy, so out keeps its old content when the read fails.
    AlbumPageItems items;
    if (!checkRead(key, items.FromBytes(record.data)))
        return 0;
    if (skipPlaceholders) {
        const auto isPlaceholder = [](const AlbumFrameItem& item) {
            return AlbumKey::IsPlaceholder(item.key);
        };
        items.frames.removeIf(isPlaceholder);
        items.figures.removeIf(isPlaceholder);
        // A text placeholder survives if its record can be read and has text; frame and figure
        // placeholders are dropped by key alone. A failed ReadText here sets m_readReason even
        // though the whole call succeeds.
        items.texts.removeIf([this](const AlbumTextItem& item) {
            if (!AlbumKey::IsPlaceholder(item.key))
                return false;
            AlbumTextRecord text;
            return !ReadText(item.key, &text) || text.text.isEmpty();
        });
    }
    // Taken again from the lists, since the filter above may have shortened them.
    items.frameCount = quint16(items.frames.size());
    items.textCount = quint16(items.texts.size());
    items.figureCount = quint16(items.figures.size());
    *out = items;
    return 1;
}

BOOL CAlbumFile::WritePageItems(quint32 key, AlbumPageItems* items)
{
    if (!writable())
        return 0;
    // The smaller of the count field and the list length is held to the limit, so a count of 70
    // over a list of 60 frames passes.
    if (qMin<int>(items->frameCount, items->frames.size()) > AlbumKey::MaxItems) {
        AppMsgBox(kTooManyFramesText, kAlbumCaption, MB_ICONWARNING);
        return 0;
    }
    if (qMin<int>(items->textCount, items->texts.size()) > AlbumKey::MaxItems) {
        AppMsgBox(kTooManyTextsText, kAlbumCaption, MB_ICONWARNING);
        return 0;
    }
    items->key = key;
    return WriteRecord(key, items->ToBytes());
}

// Empties the lists and their counts together; key and page keep their values.
void CAlbumFile::ClearPageItems(AlbumPageItems* items)
{
    items->frameCount = items->textCount = items->figureCount = 0;
    items->frames.clear();
    items->texts.clear();
    items->figures.clear();
}

// Scans the pages in order and stops at the first match. An image without a record counts as
// unused even if a figure still names it, and pages with unreadable item lists are skipped.
int CAlbumFile::IsImageUsed(quint32 imageKey, int exceptPage)
{
    if (FindKey(imageKey) < 0)
        return 0;
    for (int page = 1; page <= m_header.pageCount; ++page) {
        if (page == exceptPage)
            continue;
        AlbumPageItems items;
        if (!ReadPageItems(AlbumKey::PageItemsKey(page), &items, false))
            continue;
        for (const AlbumFrameItem& figure : std::as_const(items.figures))
            if (figure.key == imageKey)
                return page;
    }
    return 0;
}

// Appends whatever reason was recorded last, so it should be called right after the failed read,
// before another read replaces the reason.
QString CAlbumFile::PageDamagedText(int page) const
{
    const QString text = QStringLiteral("アルバム「%1」の%2ページは破損しているため、読み込めません。")
                             .arg(QFileInfo(GetPath()).fileName())
                             .arg(page);
    return m_readReason.isEmpty() ? text : text + QLatin1Char('\n') + m_readReason;
}

BOOL CAlbumFile::DeleteImage(quint32 imageKey)
{
    // An image whose record is already gone still succeeds and loses its name. If an existing
    // record cannot be deleted, the name stays with it.
    if (!writable() || (FindKey(imageKey) >= 0 && !DeleteRecord(imageKey)))
        return 0;
    removeImageName(imageKey);
    return 1;
}

void CAlbumFile::deletePageRecords(int page)
{
    AlbumPageInfo info;
    // On a repeated run the header may already be gone; its counts are then not subtracted a
    // second time.
    if (ReadPageInfo(page, &info, false)) {
        m_header.photoTotal -= info.photoCount;
        m_header.figureTotal -= info.figureCount;
        DeleteRecord(info.key);
    }
    AlbumPageItems items;
    if (ReadPageItems(AlbumKey::PageItemsKey(page), &items, false)) {
        for (const AlbumFrameItem& figure : std::as_const(items.figures)) {
            // The page being deleted is left out of the search, as its own list still names the
            // image at this point.
            if (IsImageUsed(figure.key, page) == 0)
                DeleteImage(figure.key);
        }
        for (const AlbumFrameItem& frame : std::as_const(items.frames))
            DeleteRecord(frame.key);
        for (const AlbumTextItem& text : std::as_const(items.texts))
            DeleteRecord(text.key);
        // The list goes last because it names the records to remove; a run interrupted earlier can
        // read it again and finish the work.
        DeleteRecord(AlbumKey::PageItemsKey(page));
    }
    SetModified();
}

BOOL CAlbumFile::DeletePage(int page, BOOL renumber)
{
    if (!writable() || page < 1 || page > AlbumKey::MaxPage)
        return 0;
    // Without renumbering the page simply becomes empty: the page count stays and no journal is
    // written.
    if (!renumber) {
        deletePageRecords(page);
        return 1;
    }
    Journal journal;
    journal.op = Journal::DeleteOp;
    journal.page = page;
    journal.oldCount = m_header.pageCount;
    // The first page to move is the one after the deleted page. If the journal cannot be written,
    // nothing has been changed yet.
    journal.current = page + 1;
    if (!writeJournal(journal))
        return 0;
    runJournal(journal);
    return 1;
}

BOOL CAlbumFile::InsertPage(int page)
{
    // The page must already exist; a page is added at the end through WritePageInfo, which raises
    // the count itself.
    if (!writable() || page < 1 || page > m_header.pageCount)
        return 0;
    if (m_header.pageCount >= AlbumKey::MaxPage) {
        AppMsgBox(kTooManyPagesText, kAlbumCaption, MB_ICONWARNING);
        return 0;
    }
    Journal journal;
    journal.op = Journal::InsertOp;
    journal.phase = 1;
    journal.page = page;
    journal.oldCount = m_header.pageCount;
    // Insertion starts at the last page and works down, so each page moves into a number that is
    // already free.
    journal.current = m_header.pageCount;
    if (!writeJournal(journal))
        return 0;
    runJournal(journal);
    return 1;
}

// The journal has a fixed size, so after the first insertion each later step overwrites the same
// record in place.
bool CAlbumFile::writeJournal(const Journal& journal)
{
    const int index = FindKey(AlbumKey::Journal);
    if (index >= 0)
        return OverwriteAt(index, journal.ToBytes());
    return InsertAt(-1, {AlbumKey::Journal, journal.ToBytes()}) >= 0;
}

// Runs (or finishes) a page deletion or insertion. Every step can be repeated: a page move looks for each
// record under its old key and then under its new one, so a journal left by a killed process is simply run
// again from the page it names.
void CAlbumFile::runJournal(Journal journal)
{
    int newCount = journal.oldCount;
    if (journal.op == Journal::DeleteOp) {
        if (journal.phase == 0) {
            deletePageRecords(journal.page);
            journal.phase = 1;
            writeJournal(journal);
        }
        // Goes upwards so that each target is already empty: deleting page 3 of 5 moves 4 to 3,
        // then 5 to 4, and leaves 4 pages. A resumed run starts at the recorded page.
        for (int page = qMax(journal.current, journal.page + 1); page <= journal.oldCount; ++page) {
            journal.current = page;
            // Recorded before the move. Repeating page 4 is possible only until page 5 has taken
            // its old number; after that, a journal still naming 4 would move the former page 5 on
            // to 3.
            writeJournal(journal);
            movePage(page, page - 1);
        }
        // Deleting a number beyond the last page, such as 7 in an album of 5, leaves the count
        // alone.
        if (journal.oldCount >= journal.page)
            newCount = journal.oldCount - 1;
    } else {
        // Goes downwards for the same reason: inserting at page 2 of 4 moves 4 to 5, 3 to 4 and 2
        // to 3, and the count becomes 5.
        for (int page = qMin(journal.current, journal.oldCount); page >= journal.page; --page) {
            journal.current = page;
            writeJournal(journal);
            movePage(page, page + 1);
        }
        newCount = journal.oldCount + 1;
    }
    m_header.pageCount = newCount;
    recomputeTotals();
    pruneNameTable();
    // The new state is whole on disk before the journal goes.
    WriteRecord(AlbumKey::Header, m_header.ToBytes());
    WriteNameTable();
    DeleteRecord(AlbumKey::Journal);
    SetModified();
    Flush();
}

// Gives a record its new key and overwrites its first bytes with prefix, normally in place. If the
// old key is gone, an earlier run has already moved the record and only the prefix is written
// again; if neither key exists there is nothing to move.
void CAlbumFile::moveRecord(quint32 oldKey, quint32 newKey, const QByteArray& prefix)
{
    int index = FindKey(oldKey);
    if (index >= 0 && ChangeKey(oldKey, newKey, prefix))
        return;
    if (index < 0) {
        index = FindKey(newKey);
        if (index < 0 || OverwriteAt(index, prefix))
            return;
    }
    // A block too small for its own data (written by other software): the record is rewritten elsewhere.
    QZListRecord record;
    if (!ReadAt(index, &record))
        return;
    // The prefix is trimmed to the data's length, so a record shorter than the prefix does not
    // grow.
    record.data.replace(0, qMin(prefix.size(), record.data.size()), prefix.left(record.data.size()));
    ReplaceAt(index, {newKey, record.data});
}

void CAlbumFile::movePage(int from, int to)
{
    const quint32 oldItemsKey = AlbumKey::PageItemsKey(from);
    const quint32 newItemsKey = AlbumKey::PageItemsKey(to);
    AlbumPageItems items;
    const bool itemsAtOld = ReadPageItems(oldItemsKey, &items, false);
    // When an interrupted run has already moved the list, it is read from its new key instead.
    const bool haveItems = itemsAtOld || ReadPageItems(newItemsKey, &items, false);
    if (haveItems) {
        // Both keys are rebuilt with WithPage, so it makes no difference whether the list still
        // carries old page numbers or already the new ones. Figures are not moved: their images
        // are shared between pages.
        const auto moveItem = [&](quint32& key) {
            const quint32 newKey = AlbumKey::WithPage(key, to);
            moveRecord(AlbumKey::WithPage(key, from), newKey, albumLe32(newKey));
            key = newKey;
        };
        for (AlbumFrameItem& frame : items.frames)
            moveItem(frame.key);
        for (AlbumTextItem& text : items.texts)
            moveItem(text.key);
    }

    QByteArray headerPrefix = albumLe32(AlbumKey::PageHeaderKey(to));
    // The page header repeats the page number, low byte first, right after its key; page 300
    // becomes 2C 01. These six bytes change and the rest, picture included, stays.
    headerPrefix.append(char(to & 0xFF)).append(char((to >> 8) & 0xFF));
    moveRecord(AlbumKey::PageHeaderKey(from), AlbumKey::PageHeaderKey(to), headerPrefix);

    if (haveItems) {
        items.key = newItemsKey;
        items.page = quint16(to);
        // Moved after its items, so that until then a repeated run still finds the list under the
        // old key.
        moveRecord(oldItemsKey, newItemsKey, items.ToBytes());
    }
    SetModified();
}

// The table is a 16-bit count, then that many 32-bit keys, then the names in the same order, each
// in CP932 and ended by a zero byte. Without a table record m_names is left as it is.
BOOL CAlbumFile::ReadNameTable()
{
    QZListRecord record;
    if (!ReadRecord(AlbumKey::NameTable, &record))
        return 0;
    m_names.clear();
    const QByteArray& b = record.data;
    if (b.size() < 2)
        return 1;
    const int count = qFromLittleEndian<quint16>(b.constData());
    // Names start behind the full key array: with 3 images at 2 + 3 * 4 = 14. In a shortened
    // record the loop stops at the last whole key, and keys whose name is missing get an empty
    // one.
    qsizetype at = 2 + qsizetype(count) * 4;
    for (int i = 0; i < count && 2 + (i + 1) * 4 <= b.size(); ++i) {
        ImageName entry;
        entry.key = qFromLittleEndian<quint32>(b.constData() + 2 + i * 4);
        if (at < b.size()) {
            const qsizetype length = qstrnlen(b.constData() + at, b.size() - at);
            entry.name = Sjis::Decode(b.constData() + at, length);
            at += length + 1;
        }
        m_names.append(entry);
    }
    return 1;
}

// Writes all keys before the first name, the layout ReadNameTable expects; the two must change
// together.
BOOL CAlbumFile::WriteNameTable()
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(quint16(m_names.size()), b.data());
    for (const ImageName& entry : std::as_const(m_names))
        b += albumLe32(entry.key);
    for (const ImageName& entry : std::as_const(m_names))
        b += Sjis::Encode(entry.name) + '\0';
    return WriteRecord(AlbumKey::NameTable, b);
}

// The wanted name takes the same trip through CP932 as the stored ones, otherwise a character that
// the encoding changes would never match. Case is ignored, and key may be null.
int CAlbumFile::FindImageName(const QString& name, quint32* key) const
{
    const QString wanted = storedName(name);
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].name.compare(wanted, Qt::CaseInsensitive) == 0) {
            if (key)
                *key = m_names[i].key;
            return i;
        }
    }
    return -1;
}

int CAlbumFile::GetImageName(quint32 key, QString* name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].key == key) {
            if (name)
                *name = m_names[i].name;
            return i;
        }
    }
    return -1;
}

// Keeps one name per key and one key per name. With A on key 1 and B on key 2, giving B to key 1
// removes A and hands B's entry over, leaving key 2 without a name. A name that differs only in
// case counts as unchanged and keeps its stored spelling.
BOOL CAlbumFile::SetImageName(const QString& name, quint32 key)
{
    if (name.isEmpty())
        return 0;
    const int byKey = GetImageName(key, nullptr);
    if (byKey >= 0) {
        if (m_names[byKey].name.compare(storedName(name), Qt::CaseInsensitive) == 0)
            return 1;
        m_names.removeAt(byKey);
    }
    const int byName = FindImageName(name, nullptr);
    if (byName >= 0)
        m_names[byName].key = key;
    else
        m_names.append({key, storedName(name)});
    SetModified();
    return 1;
}

// A key counts as free when no name refers to it; records are not looked at. The new key must
// therefore be named with SetImageName before the next request, or the same key is returned again.
quint32 CAlbumFile::NewImageKey()
{
    for (int n = 1; n <= AlbumKey::MaxImage; ++n) {
        const quint32 key = AlbumKey::ImageKey(n);
        if (GetImageName(key, nullptr) < 0)
            return key;
    }
    AppMsgBox(kTooManyImagesText, kAlbumCaption, MB_ICONWARNING);
    return 0;
}

void CAlbumFile::ClearNameTable()
{
    m_names.clear();
    SetModified();
}

void CAlbumFile::removeImageName(quint32 key)
{
    const int index = GetImageName(key, nullptr);
    if (index >= 0) {
        m_names.removeAt(index);
        SetModified();
    }
}

// Drops names whose image record is gone, for example after a page deletion. It does not set the
// modified flag; runJournal writes the table right afterwards.
void CAlbumFile::pruneNameTable()
{
    m_names.removeIf([this](const ImageName& entry) { return FindKey(entry.key) < 0; });
}
