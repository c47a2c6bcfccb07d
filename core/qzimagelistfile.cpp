/*
 * Keeps a thumbnail cache in one file: a fixed header, then variable-sized blocks linked by 32-bit
 * offsets into a chain of used entries and a chain of free blocks. Opening walks both chains into
 * the tables m_used and m_free, whose order mirrors the chains. Edits work from the tables, write
 * the block, patch the links of its neighbours and then rewrite the header. Lookups run on a
 * lazily built name index, and reads fetch header, extra data and image from disk on demand.
 * Closing trims the file, then deletes it if no entry is left or write-protects it.
 */
#include "qzimagelistfile.h"

#include "blockchain.h"
#include "codec.h"
#include "filehelpers.h"
#include "imaging/imaging.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <sys/stat.h>

namespace {

using BlockChain::get16;
using BlockChain::get32;
using BlockChain::put16;
using BlockChain::put32;

// Eleven characters plus the terminating zero. openFile compares all twelve bytes, so the byte
// after the bracket must be zero in the file too.
constexpr char kMagic[] = "[QZIMLFILE]";
constexpr quint16 kVersion = 0x0100;
// Stored at kEntFreeMark of a block on the free chain. makeEntryHeader leaves that field zero,
// which is how a used block is recognised.
constexpr quint16 kFreeMark = 0xFFFF;

// Header fields
constexpr int kHdrVersion = 20;
constexpr int kHdrUsedCount = 22;
constexpr int kHdrFreeCount = 26;
constexpr int kHdrFirstUsed = 30;
constexpr int kHdrFirstFree = 34;

// Entry header fields
constexpr int kEntBlockSize = 0;
constexpr int kEntPrev = 4;
constexpr int kEntNext = 8;
constexpr int kEntFreeMark = 12;
// The name field runs up to kEntUserValue, 270 - 14 = 256 bytes, padded with zeros.
constexpr int kEntName = 14;
constexpr int kEntUserValue = 270;
constexpr int kEntExtraSlot = 274;
constexpr int kEntTimeLow = 278;
constexpr int kEntTimeHigh = 282;
constexpr int kEntFileSize = 286;
constexpr int kEntExtraSize = 290;
constexpr int kEntImageSize = 294;
constexpr int kEntChecksum = 398;
constexpr int kChecksumLength = 100;

// The thumbnail's encoding: the cache format (JPEG bytes), 24 bits per pixel, the standard quality.
constexpr int kThumbBits = 24;
constexpr int kThumbQuality = -5;

// Seconds between 1601-01-01 and 1970-01-01.
constexpr quint64 kEpochDelta = 11644473600ULL;

// Keeps the trailing slash, so that a file name can be appended directly: "a/b.tmb" gives "a/". A
// bare name gives an empty string, which keeps later paths relative to the current directory.
QString listFileFolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString nameFromHeader(const QByteArray& header)
{
    // The length is bounded by the field, so a name without a terminating zero cannot run into the
    // fields behind it.
    const char* name = header.constData() + kEntName;
    return Sjis::Decode(name, qstrnlen(name, QZImageListFile::NameSize));
}

// A cache written on another system may differ in letter case ("ZORPMAGE.TMB"): an existing file of
// that name is used rather than a second one beside it.
QString resolveCase(const QString& path)
{
    // An exact match wins over a name that differs only in case. When nothing matches, the path
    // comes back unchanged and a writer creates the file under that name.
    if (QFileInfo::exists(path))
        return path;
    const QString name = GetPathFileName(path);
    const QDir folder(listFileFolderOf(path).isEmpty() ? QStringLiteral(".") : listFileFolderOf(path));
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return listFileFolderOf(path) + entry;
    return path;
}

void setWritable(const QString& path, bool writable)
{
    QFile::Permissions p = QFile::permissions(path);
    const QFile::Permissions writeBits =
        QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
    // Granting adds write permission for the owner only, while revoking takes it from everyone.
    if (writable)
        p |= QFile::WriteOwner | QFile::WriteUser;
    else
        p &= ~writeBits;
    QFile::setPermissions(path, p);
}

} // namespace

QZImageListFile::QZImageListFile() = default;

// Destruction has the full effect of Close: pending changes are flushed, and a writable cache
// without entries is removed from disk.
QZImageListFile::~QZImageListFile()
{
    Close();
}

// The sum covers only the 100 bytes from the start of the name, offsets 14 to 113. Block size,
// links and free mark lie before that range, so they can be patched in place without a new
// checksum.
quint16 QZImageListFile::Checksum(const char* entryHeader)
{
    return BlockChain::Checksum(entryHeader + kEntName, kChecksumLength);
}

// The mark lives only in the table and is not stored in the file. An index out of range is
// ignored.
void QZImageListFile::SetSeen(int index, bool seen)
{
    if (index >= 0 && index < m_used.size())
        m_used[index].seen = seen;
}

void QZImageListFile::ClearSeenMarks()
{
    for (Record& r : m_used)
        r.seen = false;
}

BOOL QZImageListFile::Open(const QString& path, BOOL recreate, BOOL readOnly)
{
    // A reader never creates, rebuilds, changes or deletes the file: it may be on a medium.
    if (readOnly)
        recreate = 0;
    // Reset here and not in openFile, because openFile calls itself to rebuild a damaged cache and
    // the flag must survive that second pass.
    m_damaged = false;
    return openFile(resolveCase(path), recreate, readOnly, false);
}

// Tries for a locked writable file first and falls back to reading. The retried flag allows a
// single rebuild: if the second pass ends up as a reader after all, it cannot start another one.
BOOL QZImageListFile::openFile(const QString& path, BOOL recreate, BOOL readOnly, bool retried)
{
    Close();
    const bool exists = QFileInfo::exists(path);
    bool wantWrite = false;
    if (!readOnly) {
        // Close leaves the cache write-protected, so the protection has to be lifted before
        // isWritable is asked.
        if (exists)
            setWritable(path, true); // fails quietly on read-only media
        else
            recreate = true;
        wantWrite = recreate || QFileInfo(path).isWritable();
    }

    m_file.setFileName(path);
    bool opened = false;
    bool lockHeld = false;
    if (wantWrite && m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        // One writer per cache across processes; a second one reads only.
        if (BlockChain::TryLockWriter(m_file)) {
            opened = true;
            m_locked = true;
            m_readOnly = false;
        } else {
            lockHeld = true;
            m_file.close();
        }
    }
    if (!opened) {
        // Creating or emptying needs write access, so without it the call fails. If another writer
        // holds the lock, its file is opened for reading instead and the request to recreate is
        // dropped.
        if (wantWrite && recreate && !lockHeld) {
            if (exists)
                setWritable(path, false);
            return 0;
        }
        recreate = false;
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            // Puts back the protection lifted above. With the lock held elsewhere the permissions
            // are left alone, since the other writer is still using the file.
            if (exists && !lockHeld && !readOnly)
                setWritable(path, false);
            return 0;
        }
        m_readOnly = true;
    }

    m_open = true;
    m_path = path;
    m_folder = listFileFolderOf(path);
    m_used.clear();
    m_free.clear();
    m_hint = 0;
    m_writeError.clear();
    m_nameIndexValid = false;

    if (recreate) {
        // The tables were cleared above, so this header describes two empty chains.
        if (!m_file.resize(0) || !writeHeader()) {
            Close();
            return 0;
        }
        return 1;
    }

    m_file.seek(0);
    const QByteArray header = m_file.read(HeaderSize);
    if (header.size() < HeaderSize || qstrncmp(header.constData(), kMagic, sizeof kMagic) != 0) {
        // A foreign or damaged file is replaced by an empty cache, by a writer only; a reader (or a
        // second writer that fell back to reading) leaves it as it is.
        const bool mayRebuild = !m_readOnly && !retried;
        m_used.clear();
        // Close would rewrite the header and delete the file because its table is empty. The quiet
        // variant only drops the state, and since m_open is then false, the Close at the start of
        // the next openFile does nothing.
        closeQuietly();
        if (!mayRebuild)
            return 0;
        return openFile(path, true, false, true);
    }

    // Both chains are walked even if the first is bad, so a reader that cannot rebuild still gets
    // the entries collected before the damage. It sees success, with m_damaged set.
    const bool usedOk = readChain(get32(header, kHdrFirstUsed));
    const bool freeOk = readChain(get32(header, kHdrFirstFree));
    if (!usedOk || !freeOk) {
        m_damaged = true;
        if (!m_readOnly && !retried) {
            // Thumbnails are derived data: start again with an empty cache.
            closeQuietly();
            return openFile(path, true, false, true);
        }
    }
    return 1;
}

bool QZImageListFile::readChain(quint32 first)
{
    // Each chain is walked on its own: a block that both chains reach is damage the walk of the second
    // one does not hide, and a damaged cache is rebuilt.
    QSet<quint32> seen;
    const qint64 length = m_file.size();
    return BlockChain::Walk(m_file, first, EntryHeaderSize, HeaderSize, seen,
                            [&](quint32 offset, const QByteArray& h) {
                                // The checksum is tested before the other fields of the block are
                                // used. The result -1 reports damage, any other result is the
                                // offset of the next block.
                                if (get16(h, kEntChecksum) != Checksum(h.constData()))
                                    return qint64(-1);
                                const quint32 next = get32(h, kEntNext);
                                const quint32 blockSize = get32(h, kEntBlockSize);
                                // Rejects a block that links to itself, one too small for its own
                                // header, and one that reaches more than Slack bytes past the end
                                // of the file. The sum is done in 64 bits so that it cannot wrap.
                                if (next == offset || blockSize < quint32(EntryHeaderSize) ||
                                    offset + qint64(blockSize) > length + Slack)
                                    return qint64(-1);
                                Record r;
                                r.offset = offset;
                                r.blockSize = blockSize;
                                r.name = nameFromHeader(h);
                                r.lastWrite = {get32(h, kEntTimeLow), get32(h, kEntTimeHigh)};
                                r.fileSize = get32(h, kEntFileSize);
                                // The mark in the block decides the table, not the chain being
                                // walked.
                                if (get16(h, kEntFreeMark) == kFreeMark)
                                    m_free.append(r);
                                else
                                    m_used.append(r);
                                return qint64(next);
                            });
}

void QZImageListFile::noteWriteError()
{
    // Only the first error since opening is kept, as later ones are often just its consequences.
    if (m_writeError.isEmpty())
        m_writeError = m_file.errorString() + QLatin1Char('\n') + m_path;
}

void QZImageListFile::closeQuietly()
{
    m_file.close();
    m_locked = false;
    m_open = false;
    m_readOnly = false;
    m_used.clear();
    m_free.clear();
}

void QZImageListFile::Close()
{
    // Makes a second call harmless, and lets openFile call this on an object that was never
    // opened.
    if (!m_open)
        return;
    // Must run while m_open is still set and the file is open, otherwise Flush refuses to work.
    Flush();
    const bool empty = m_used.isEmpty();
    const bool wasReadOnly = m_readOnly;
    const QString path = m_path;
    m_file.close(); // also drops the advisory lock
    m_locked = false;
    if (!wasReadOnly) {
        // Only a cache this object opened for writing is ever deleted.
        if (empty) {
            setWritable(path, true);
            QFile::remove(path);
        } else {
            // Between sessions the file stays write-protected. openFile lifts this again for a
            // writer.
            setWritable(path, false);
        }
    }
    m_open = false;
    m_readOnly = false;
    m_used.clear();
    m_free.clear();
    m_nameIndex.clear();
    m_nameIndexValid = false;
}

BOOL QZImageListFile::Flush()
{
    // A reader gets 0 here as well, so the result does not by itself mean that a write failed.
    if (!m_open || m_readOnly)
        return 0;
    // A free block at the end of the file is cut off.
    qint64 cut = -1;
    for (;;) {
        int highest = -1;
        for (int i = 0; i < m_free.size(); ++i)
            if (highest < 0 || m_free[i].offset > m_free[highest].offset)
                highest = i;
        if (highest < 0 || !IsLastBlock(m_free[highest].offset))
            break;
        cut = m_free[highest].offset;
        RemoveFreeBlock(highest);
    }
    // The block has already left the free chain, so no link of that chain points beyond the new
    // end of the file.
    if (cut >= 0)
        cutFile(cut);
    if (!writeHeader())
        return 0;
    return m_file.flush() ? 1 : 0;
}

bool QZImageListFile::writeHeader()
{
    // The zero fill supplies the byte after the signature that openFile checks, since the copy
    // below leaves out the terminator.
    QByteArray h(HeaderSize, '\0');
    memcpy(h.data(), kMagic, sizeof kMagic - 1);
    put16(h, kHdrVersion, kVersion);
    put32(h, kHdrUsedCount, quint32(m_used.size()));
    put32(h, kHdrFreeCount, quint32(m_free.size()));
    // Offset 0 means an empty chain, which is unambiguous because the header itself lies there.
    // Any change to the first element of a table has to be followed by this write, or the next
    // opening starts at the wrong block.
    put32(h, kHdrFirstUsed, m_used.isEmpty() ? 0 : m_used.first().offset);
    put32(h, kHdrFirstFree, m_free.isEmpty() ? 0 : m_free.first().offset);
    return writeAt(0, h);
}

bool QZImageListFile::writeAt(qint64 offset, const QByteArray& bytes)
{
    // A short write counts as a failure too. Part of the bytes may then be in the file, which is
    // why callers that append cut it back to its old length.
    if (!m_file.seek(offset) || m_file.write(bytes) != bytes.size()) {
        noteWriteError();
        return false;
    }
    return true;
}

// Patches one four-byte link inside an existing block and leaves the rest of it as it is.
bool QZImageListFile::writeLink(quint32 blockOffset, int field, quint32 value)
{
    QByteArray b(4, '\0');
    put32(b, 0, value);
    return writeAt(qint64(blockOffset) + field, b);
}

bool QZImageListFile::cutFile(qint64 length)
{
    m_file.flush();
    return m_file.resize(length);
}

// Matches names without regard to case and returns the table index or -1. Stored names carry no
// folder, so a full path is found only with stripPath set.
int QZImageListFile::FindItem(const QString& name, BOOL stripPath)
{
    if (m_used.isEmpty())
        return -1;
    if (m_hint >= m_used.size())
        m_hint = 0;
    // The index is built on the first lookup after a change that moved or renamed entries. Entries
    // are visited in order, so each list of positions is ascending, which the search below relies
    // on.
    if (!m_nameIndexValid) {
        m_nameIndex.clear();
        for (int i = 0; i < m_used.size(); ++i)
            m_nameIndex[m_used[i].name.toCaseFolded()].append(i);
        m_nameIndexValid = true;
    }
    const auto it = m_nameIndex.constFind((stripPath ? GetPathFileName(name) : name).toCaseFolded());
    if (it == m_nameIndex.constEnd())
        return -1;
    // The first match from the last hit onwards, else the first one of all.
    int found = it->first();
    // With matches at 2 and 7, a last hit of 5 gives 7 and a last hit of 8 gives 2. The last hit
    // itself qualifies, so repeating a lookup returns the same entry.
    for (int i : *it) {
        if (i >= m_hint) {
            found = i;
            break;
        }
    }
    m_hint = found;
    return found;
}

// A new last entry shifts no other position and has the highest index, so the lists stay valid and
// ascending. Inserting elsewhere or deleting needs a full rebuild.
void QZImageListFile::noteAppended(int index)
{
    if (m_nameIndexValid)
        m_nameIndex[m_used[index].name.toCaseFolded()].append(index);
}

BOOL QZImageListFile::GetFileInfo(const QString& path, QZImageListFileInfo* out, qint64* fullSize)
{
    struct stat st;
    const QByteArray local = QFile::encodeName(path);
    // Fails for a missing path and for anything that is not a regular file, such as a folder.
    if (::stat(local.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    if (fullSize)
        *fullSize = qint64(st.st_size);
    if (out) {
        out->name = GetPathFileName(path);
        out->userValue = 0;
        // Converts to 100-nanosecond units counted from 1601. A time of 0 seconds and 500
        // nanoseconds becomes 116444736000000005.
        const quint64 ticks =
            (quint64(st.st_mtim.tv_sec) + kEpochDelta) * 10000000ULL + quint64(st.st_mtim.tv_nsec) / 100;
        out->lastWrite = FILETIME::fromValue(ticks);
        // Only the low 32 bits fit the entry, so a file of 4 GiB plus 10 bytes is recorded as 10.
        // The whole size is available through fullSize.
        out->fileSize = quint32(quint64(st.st_size) & 0xFFFFFFFFu);
    }
    return 1;
}

int QZImageListFile::IsChanged(int index, quint32 size, const FILETIME* lastWrite)
{
    // A reader is told that nothing changed, as it could not update the entry anyway.
    if (!m_open || m_readOnly || index < 0 || index >= m_used.size())
        return 0;
    const Record& r = m_used[index];
    // With a nonzero size and a time from the caller, the disk is not touched. Otherwise the
    // source file is looked up beside the cache, and one that cannot be found counts as unchanged.
    if (size != 0 && lastWrite)
        return (r.fileSize != size || !(r.lastWrite == *lastWrite)) ? 1 : 0;
    QZImageListFileInfo disk;
    if (!GetFileInfo(m_folder + r.name, &disk))
        return 0;
    return (r.fileSize != disk.fileSize || !(r.lastWrite == disk.lastWrite)) ? 1 : 0;
}

// Leaves the file position just behind the header, where ReadThumb goes on reading. No other seek
// may come between the two calls.
BOOL QZImageListFile::ReadEntryHeader(int index, QByteArray* header)
{
    if (!m_open || index < 0 || index >= m_used.size())
        return 0;
    if (!m_file.seek(m_used[index].offset))
        return 0;
    *header = m_file.read(EntryHeaderSize);
    return header->size() == EntryHeaderSize && get16(*header, kEntChecksum) == Checksum(header->constData())
               ? 1
               : 0;
}

BOOL QZImageListFile::ReadThumb(const QByteArray& header, QByteArray* imageBytes, QByteArray* extra)
{
    // The size check that follows adds in 64 bits. In 32 bits, 0xFFFFFFF0 + 0x20 would wrap to
    // 0x10 and pass.
    const quint32 blockSize = get32(header, kEntBlockSize);
    const quint32 extraSize = get32(header, kEntExtraSize);
    const quint32 imageSize = get32(header, kEntImageSize);
    // Sizes come from the file: never trust them beyond the block that holds them.
    if (quint64(extraSize) + imageSize + EntryHeaderSize > quint64(blockSize) + Slack || imageSize == 0)
        return 0;
    if (extraSize != 0) {
        // Read even if the caller does not want it, because the image follows directly and the
        // file position has to move past it.
        const QByteArray e = m_file.read(extraSize);
        if (e.size() != qsizetype(extraSize))
            return 0;
        if (extra)
            *extra = e;
    } else if (extra) {
        extra->clear();
    }
    *imageBytes = m_file.read(imageSize);
    return imageBytes->size() == qsizetype(imageSize) ? 1 : 0;
}

BOOL QZImageListFile::ReadItemData(int index, QZImageListFileInfo* out, QByteArray* imageBytes,
                                   QByteArray* extra)
{
    QByteArray header;
    if (!ReadEntryHeader(index, &header))
        return 0;
    // A local buffer keeps the caller's image bytes unchanged when the read fails. The extra data
    // may already have been replaced by then.
    QByteArray bytes;
    if (!ReadThumb(header, &bytes, extra))
        return 0;
    if (imageBytes)
        *imageBytes = bytes;
    if (out) {
        out->name = nameFromHeader(header);
        out->userValue = qint32(get32(header, kEntUserValue));
        out->lastWrite = {get32(header, kEntTimeLow), get32(header, kEntTimeHigh)};
        out->fileSize = get32(header, kEntFileSize);
    }
    return 1;
}

BOOL QZImageListFile::ReadItem(int index, QZImageListFileInfo* out, QImage* image, QByteArray* extra)
{
    QByteArray bytes;
    QZImageListFileInfo info;
    if (!ReadItemData(index, &info, &bytes, extra))
        return 0;
    // The image is decoded even when the caller passes no target, so success means that the stored
    // thumbnail is readable. On a decoding failure image and out stay untouched.
    QImage decoded;
    if (!DecodeThumb(bytes, &decoded))
        return 0;
    if (image)
        *image = decoded;
    if (out)
        *out = info;
    return 1;
}

BOOL QZImageListFile::DecodeThumb(const QByteArray& bytes, QImage* image)
{
    // The reader tells the format by its magic bytes.
    KitBitmap bitmap;
    if (KitLoadMemory(bytes, &bitmap) < KitError::Success || bitmap.IsNull())
        return 0;
    *image = bitmap.Image();
    return 1;
}

QByteArray QZImageListFile::EncodeThumb(const QImage& image)
{
    QByteArray bytes;
    // An empty result stands for failure, and Add and Replace give up on it before they touch the
    // file.
    if (image.isNull() || KitSaveMemory(KitBitmap(image), &bytes, KitFormat::Compressed, kThumbBits,
                                        kThumbQuality) < KitError::Success)
        return QByteArray();
    return bytes;
}

QByteArray QZImageListFile::makeEntryHeader(quint32 blockSize, quint32 prev, quint32 next,
                                            const QZImageListFileInfo& info, const QByteArray& nameBytes,
                                            int extraSize, int imageSize) const
{
    QByteArray h(EntryHeaderSize, '\0');
    put32(h, kEntBlockSize, blockSize);
    put32(h, kEntPrev, prev);
    put32(h, kEntNext, next);
    // The name must be shorter than its field, which keyBytes ensures. The free mark is not
    // written and stays zero, marking the block as used.
    memcpy(h.data() + kEntName, nameBytes.constData(), size_t(nameBytes.size()));
    put32(h, kEntUserValue, quint32(info.userValue));
    put32(h, kEntExtraSlot, extraSize != 0 ? 1 : 0);
    put32(h, kEntTimeLow, info.lastWrite.dwLowDateTime);
    put32(h, kEntTimeHigh, info.lastWrite.dwHighDateTime);
    put32(h, kEntFileSize, info.fileSize);
    put32(h, kEntExtraSize, quint32(extraSize));
    put32(h, kEntImageSize, quint32(imageSize));
    // Has to come after the name is copied, since the name is what it sums.
    put16(h, kEntChecksum, Checksum(h.constData()));
    return h;
}

// The CP932 bytes of the bare name, or empty when the name cannot be a key.
static QByteArray keyBytes(const QString& name)
{
    const QString bare = GetPathFileName(name);
    if (bare.isEmpty() || !Sjis::CanEncode(bare))
        return QByteArray();
    QByteArray bytes = Sjis::Encode(bare);
    // An equal length is refused too, so that one byte is left for the terminating zero.
    if (bytes.size() >= QZImageListFile::NameSize)
        return QByteArray();
    return bytes;
}

int QZImageListFile::Add(int index, const QZImageListFileInfo& info, const QImage& image,
                         const QByteArray& extra)
{
    if (!m_open || m_readOnly)
        return -1;
    const QByteArray bytes = EncodeThumb(image);
    if (bytes.isEmpty())
        return -1;
    return AddEncoded(index, info, bytes, extra);
}

// Inserts before index, or appends if index is out of range. Returns the new entry's position, or
// -1 if the input is refused or the block cannot be written.
int QZImageListFile::AddEncoded(int index, const QZImageListFileInfo& info, const QByteArray& imageBytes,
                                const QByteArray& extra)
{
    if (!m_open || m_readOnly || imageBytes.isEmpty())
        return -1;
    const QByteArray nameBytes = keyBytes(info.name);
    if (nameBytes.isEmpty())
        return -1;
    const int n = int(m_used.size());
    if (index < 0 || index >= n)
        index = -1;
    // With three entries, appending gives prev 2 and next -1, inserting at 0 gives prev -1 and
    // next 0, and inserting at 2 gives prev 1 and next 2. The value -1 stands for no neighbour and
    // is written as link 0.
    const int prev = index > 0 ? index - 1 : (index == -1 ? n - 1 : -1);
    const int next = index >= 0 ? index : -1;

    const qint64 needed = qint64(EntryHeaderSize) + extra.size() + imageBytes.size();
    const qint64 oldLength = m_file.size();
    const int freeIndex = FindFreeBlock(int(needed));
    quint32 offset;
    qint64 blockSize;
    bool appending = false;
    if (freeIndex >= 0) {
        offset = m_free[freeIndex].offset;
        // A free block at the end of the file may grow; it records the room it really takes.
        blockSize = qMax<qint64>(m_free[freeIndex].blockSize, needed);
    } else {
        offset = quint32(oldLength);
        blockSize = needed + Slack;
        appending = true;
    }
    // Links and sizes are stored in 32 bits, so a block that would end beyond that range is
    // refused before anything is written.
    if (qint64(offset) + blockSize > qint64(0xFFFFFFFFu))
        return -1;

    QByteArray block = makeEntryHeader(quint32(blockSize), prev >= 0 ? m_used[prev].offset : 0,
                                       next >= 0 ? m_used[next].offset : 0, info, nameBytes,
                                       int(extra.size()), int(imageBytes.size()));
    block += extra;
    block += imageBytes;
    if (appending)
        block += QByteArray(Slack, '\0');
    // The complete block goes to disk before a neighbour points to it. A failed append therefore
    // leaves the used chain as it was, and the file is cut back.
    if (!writeAt(offset, block)) {
        if (appending)
            cutFile(oldLength);
        return -1;
    }

    if (prev >= 0)
        writeLink(m_used[prev].offset, kEntNext, offset);
    if (next >= 0)
        writeLink(m_used[next].offset, kEntPrev, offset);
    Record r;
    r.offset = offset;
    r.blockSize = quint32(blockSize);
    // Decoding the stored bytes gives the table the same name that a later opening would read from
    // the file.
    r.name = Sjis::Decode(nameBytes);
    r.lastWrite = info.lastWrite;
    r.fileSize = info.fileSize;
    int result;
    if (index < 0) {
        m_used.append(r);
        result = n;
        noteAppended(result);
    } else {
        m_used.insert(index, r);
        result = index;
        m_nameIndexValid = false;
    }
    // Unlinking patches only the neighbours on the free chain, so the used links just written into
    // this block survive.
    if (freeIndex >= 0)
        RemoveFreeBlock(freeIndex);
    writeHeader();
    return result;
}

int QZImageListFile::Replace(int index, const QZImageListFileInfo& info, const QImage* image,
                             const QByteArray& extra)
{
    if (!m_open || m_readOnly || index < 0 || index >= m_used.size())
        return 0;
    // No image means that only the entry's data changes and the stored thumbnail is kept.
    if (!image)
        return ReplaceEncoded(index, info, nullptr, extra);
    const QByteArray bytes = EncodeThumb(*image);
    if (bytes.isEmpty())
        return 0; // quietly: the list keeps the thumbnail in memory
    return ReplaceEncoded(index, info, &bytes, extra);
}

// Returns 1 on success, 0 if the request is refused and -1 if writing the block fails. The entry
// keeps its index even when its block moves.
int QZImageListFile::ReplaceEncoded(int index, const QZImageListFileInfo& info, const QByteArray* imageBytes,
                                    const QByteArray& extra)
{
    if (!m_open || m_readOnly || index < 0 || index >= m_used.size())
        return 0;
    const QByteArray nameBytes = keyBytes(info.name);
    if (nameBytes.isEmpty())
        return 0;
    const int n = int(m_used.size());
    const int prev = index > 0 ? index - 1 : -1;
    const int next = index < n - 1 ? index + 1 : -1;
    const Record old = m_used[index];

    quint32 offset = old.offset;
    qint64 blockSize = old.blockSize;
    int freeIndex = -1;
    bool growing = false;
    QByteArray payload;
    int imageSize;
    if (imageBytes) {
        if (imageBytes->isEmpty())
            return 0;
        imageSize = int(imageBytes->size());
        const qint64 needed = qint64(EntryHeaderSize) + extra.size() + imageSize;
        // The entry moves only if its block is too small. A smaller thumbnail stays in place, and
        // the block keeps its full size for later growth.
        if (old.blockSize < needed) {
            freeIndex = FindFreeBlock(int(needed));
            if (freeIndex >= 0) {
                offset = m_free[freeIndex].offset;
                blockSize = qMax<qint64>(m_free[freeIndex].blockSize, needed);
            } else {
                offset = quint32(m_file.size());
                blockSize = needed + Slack;
                growing = true;
            }
        }
        payload = extra + *imageBytes;
    } else {
        // The stored image stays where it is, so the extra data must keep its size.
        QByteArray oldHeader;
        if (!ReadEntryHeader(index, &oldHeader))
            return 0;
        // The image lies directly behind the extra data, so a different length would overwrite its
        // start or leave a gap before it.
        if (quint32(extra.size()) != get32(oldHeader, kEntExtraSize))
            return 0;
        imageSize = int(get32(oldHeader, kEntImageSize));
        payload = extra;
    }
    if (qint64(offset) + blockSize > qint64(0xFFFFFFFFu))
        return 0;

    const qint64 oldLength = m_file.size();
    QByteArray block =
        makeEntryHeader(quint32(blockSize), prev >= 0 ? m_used[prev].offset : 0,
                        next >= 0 ? m_used[next].offset : 0, info, nameBytes, int(extra.size()), imageSize);
    block += payload;
    if (growing)
        block += QByteArray(Slack, '\0');
    if (!writeAt(offset, block)) {
        if (growing)
            cutFile(oldLength);
        return -1;
    }

    // Starting from the old record carries the seen mark over to the new one.
    Record r = old;
    r.name = Sjis::Decode(nameBytes);
    r.lastWrite = info.lastWrite;
    r.fileSize = info.fileSize;
    if (r.name != old.name)
        m_nameIndexValid = false;
    // Written in place, the block is still where its neighbours and the header point, so no link
    // has to change.
    if (offset == old.offset) {
        m_used[index] = r;
        return 1;
    }

    // The reused block must leave the free chain before the old one joins it. If it were still the
    // last free block, FreeEntryBlock would store a free link in it and overwrite the next link of
    // the new entry.
    if (freeIndex >= 0)
        RemoveFreeBlock(freeIndex);
    // This joins the two neighbours to each other, so it has to come before the links below, which
    // then point them at the new block. The table keeps its record, so index is still valid.
    FreeEntryBlock(index, true);
    if (prev >= 0)
        writeLink(m_used[prev].offset, kEntNext, offset);
    if (next >= 0)
        writeLink(m_used[next].offset, kEntPrev, offset);
    r.offset = offset;
    r.blockSize = quint32(blockSize);
    m_used[index] = r;
    writeHeader();
    return 1;
}

BOOL QZImageListFile::Delete(int index)
{
    if (!m_open || m_readOnly || index < 0 || index >= m_used.size())
        return 0;
    const quint32 offset = m_used[index].offset;
    // Asked before the block is freed, while nothing has changed on disk yet.
    const bool last = IsLastBlock(offset);
    if (!FreeEntryBlock(index, true))
        return 0;
    if (last) {
        // FreeEntryBlock appends to the free table, so the block just freed is its last element.
        // It is unlinked again before the cut, or the free chain would lead past the end of the
        // file.
        RemoveFreeBlock(int(m_free.size()) - 1);
        cutFile(offset);
    }
    // Removed only now, because the unlinking needed the entry's neighbours in the table.
    m_used.removeAt(index);
    m_nameIndexValid = false;
    writeHeader();
    return 1;
}

// Picks the smallest block that is large enough: for 600 bytes needed and blocks of 500, 900 and
// 700 it takes 700. Failing that, a free block at the end of the file is returned whatever its
// size, because it can grow there. Callers must therefore not assume that the result fits.
int QZImageListFile::FindFreeBlock(int needed)
{
    int best = -1;
    for (int i = 0; i < m_free.size(); ++i) {
        if (m_free[i].blockSize >= quint32(needed) &&
            (best < 0 || m_free[i].blockSize < m_free[best].blockSize))
            best = i;
    }
    if (best >= 0)
        return best;
    int highest = -1;
    for (int i = 0; i < m_free.size(); ++i)
        if (highest < 0 || m_free[i].offset > m_free[highest].offset)
            highest = i;
    if (highest >= 0 && IsLastBlock(m_free[highest].offset))
        return highest;
    return -1;
}

BOOL QZImageListFile::IsLastBlock(quint32 offset)
{
    if (!m_open || !m_file.seek(offset))
        return true;
    const QByteArray h = m_file.read(EntryHeaderSize);
    // Fewer bytes than a header remain, so no complete block can follow.
    if (h.size() < EntryHeaderSize)
        return true;
    // Without a valid checksum the block size is not used, and the answer is no.
    if (get16(h, kEntChecksum) != Checksum(h.constData()))
        return false;
    return qint64(offset) + get32(h, kEntBlockSize) >= m_file.size() ? true : false;
}

// Moves a block to the tail of the free chain on disk and adds it to m_free. Removing or replacing
// the entry in m_used and rewriting the header are left to the caller.
BOOL QZImageListFile::FreeEntryBlock(int index, BOOL markFree)
{
    if (!m_open || m_readOnly || index < 0 || index >= m_used.size())
        return 0;
    const Record r = m_used[index];
    if (markFree) {
        QByteArray mark(2, '\0');
        put16(mark, 0, kFreeMark);
        // Marking comes first, so if it fails both chains and tables are still unchanged.
        if (!writeAt(qint64(r.offset) + kEntFreeMark, mark))
            return 0;
    }
    unlink(m_used, index);

    Record freed = r;
    freed.seen = false;
    if (m_free.isEmpty()) {
        writeLink(r.offset, kEntPrev, 0);
    } else {
        // The new tail is linked in both directions. Its old used links are overwritten, which
        // does no harm because unlink takes the neighbours from the table and not from the disk.
        writeLink(m_free.last().offset, kEntNext, r.offset);
        writeLink(r.offset, kEntPrev, m_free.last().offset);
    }
    writeLink(r.offset, kEntNext, 0);
    m_free.append(freed);
    return 1;
}

// Links the neighbours of a chain's block to each other on disk; the table itself is not changed.
void QZImageListFile::unlink(const QList<Record>& chain, int index)
{
    const Record* prev = index > 0 ? &chain[index - 1] : nullptr;
    const Record* next = index < chain.size() - 1 ? &chain[index + 1] : nullptr;
    // For blocks at 1000, 2000 and 3000, unlinking the middle one makes 1000 point on to 3000 and
    // 3000 back to 1000. At either end the missing neighbour becomes 0. If the first block goes,
    // the chain start in the header is stale until writeHeader runs.
    if (prev)
        writeLink(prev->offset, kEntNext, next ? next->offset : 0);
    if (next)
        writeLink(next->offset, kEntPrev, prev ? prev->offset : 0);
}

BOOL QZImageListFile::RemoveFreeBlock(int index)
{
    if (!m_open || m_readOnly || index < 0 || index >= m_free.size())
        return 0;
    // Runs before the removal, since it finds the neighbours by position in the table. The header
    // is not rewritten here, so callers do that afterwards.
    unlink(m_free, index);
    m_free.removeAt(index);
    return 1;
}
