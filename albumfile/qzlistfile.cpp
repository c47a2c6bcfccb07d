/*
 * Stores keyed records in one file as two doubly linked chains of blocks, one for records and one
 * for free space, and mirrors both chains in memory as m_records and m_free. Opening walks the
 * chains to fill these lists; afterwards list order stands for chain order, and a block's
 * neighbours are taken from the lists instead of being read back from disk. Record changes go
 * through writeAt and resizeFile, which during an update first copy the bytes about to be lost
 * into an undo file. BeginUpdate starts such an update, and CommitUpdate or RollbackUpdate ends
 * it. If a process stops in between, the next writable open plays the undo file back before it
 * reads the chains. Flush trims free space at the end of the file and writes the header.
 */
#include "qzlistfile.h"

#include "appmsgbox.h"
#include "blockchain.h"

#include <QDir>

#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

using BlockChain::get16;
using BlockChain::get32;
using BlockChain::put16;
using BlockChain::put32;

// File header fields
constexpr int kHdrVersion = 20;
constexpr int kHdrRecordCount = 22;
// The two counts are written by Flush, but opening does not consult them: the walk over the chains
// decides what the lists hold.
constexpr int kHdrFreeCount = 26;
// Both heads are file offsets, and 0 stands for an empty chain because the file header occupies
// that place.
constexpr int kHdrFirstRecord = 30;
constexpr int kHdrFirstFree = 34;

// Block header fields
constexpr int kBlkSize = 0;
// The previous and next links are adjacent, so appendFree can set both with a single 8-byte write
// at this offset.
constexpr int kBlkPrev = 4;
constexpr int kBlkNext = 8;
// The mark, the links, the block size and the length lie outside the checksummed range, so they
// can be rewritten alone without recomputing the checksum.
constexpr int kBlkFreeMark = 12;
constexpr int kBlkKey = 14;
constexpr int kBlkScratch = 18;
constexpr int kBlkLength = 22;
// Covers the 8 bytes from offset 14 to 21. A new key therefore needs a new checksum, which is why
// ChangeKey rewrites the whole header.
constexpr int kBlkChecksum = 46;
constexpr int kChecksumLength = 8;        // key and scratch word
constexpr int kFirstReadData = 4096 - 48; // data bytes read together with a block header

const char kContainerMagic[] = "[QZLISTFILE1]";
constexpr quint16 kContainerVersion = 256;

const QString kListReadCaption = QStringLiteral("データ読み込み");
const QString kWrongFormatText = QStringLiteral("ファイル形式が異なります。");
const QString kTooNewText = QStringLiteral("ファイルバージョンが新しい為、読み込めません。");
const QString kDamagedText =
    QStringLiteral("「%1」は破損しています。壊れている所から後の記録は読み込めません。");
const QString kDamagedRecordsText = QStringLiteral("ファイルが破損しています。");
const QString kUnreadableText = QStringLiteral("ファイルを読み込めません。");
const QString kUnfinishedSaveText = QStringLiteral(
    "「%1」は保存の途中で終わっています。アルバムを編集用に開くと、保存の前の状態に戻ります。");
// The explicit length keeps the closing NUL as the eighth byte, so the length field that follows
// starts at offset 8.
const QByteArray kUndoMagic("QZUNDO1\0", 8);
constexpr int kUndoHeaderSize = 16;  // magic, then the file's length when the update began
constexpr int kUndoEntryHeader = 12; // offset (64-bit), length (32-bit), then the bytes

// Appends the bytes to an open file: 0, or the error number of the write that failed.
int appendAll(int fd, const QByteArray& bytes)
{
    // A write may accept fewer bytes than asked, so the loop continues from where the last one
    // stopped.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that makes no progress is reported as a full disk; otherwise the loop would
        // never end.
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

// Makes a folder's entries (a new file's name) durable.
int syncFolder(const QString& folder)
{
    // The folder is empty when the file was named without one, and then the current folder holds
    // the entry.
    const int fd = ::open(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // The error number is taken before close, which may overwrite errno.
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// A number as its four stored bytes, ready to be written alone into a link or a chain head.
QByteArray listLe32(quint32 v)
{
    QByteArray b(4, '\0');
    put32(b, 0, v);
    return b;
}

} // namespace

// The checksum is computed from the bytes just placed, not from the checksum member, so a changed
// key or scratch word needs no other preparation. Bytes without a field stay zero.
QByteArray QZListBlockHeader::ToBytes() const
{
    QByteArray b(Size, '\0');
    put32(b, kBlkSize, blockSize);
    put32(b, kBlkPrev, prev);
    put32(b, kBlkNext, next);
    put16(b, kBlkFreeMark, freeMark);
    put32(b, kBlkKey, key);
    put32(b, kBlkScratch, scratch);
    put32(b, kBlkLength, length);
    put16(b, kBlkChecksum, BlockChain::Checksum(b.constData() + kBlkKey, kChecksumLength));
    return b;
}

// False for short input or a checksum mismatch. A true result vouches for the key and scratch word
// alone, so the chain walks test the block size separately.
bool QZListBlockHeader::FromBytes(const QByteArray& b)
{
    if (b.size() < Size)
        return false;
    blockSize = get32(b, kBlkSize);
    prev = get32(b, kBlkPrev);
    next = get32(b, kBlkNext);
    freeMark = get16(b, kBlkFreeMark);
    key = get32(b, kBlkKey);
    scratch = get32(b, kBlkScratch);
    length = get32(b, kBlkLength);
    checksum = get16(b, kBlkChecksum);
    return checksum == BlockChain::Checksum(b.constData() + kBlkKey, kChecksumLength);
}

QZListFile::QZListFile() : m_magic(kContainerMagic), m_version(kContainerVersion), m_header(HeaderSize, '\0')
{
}

QZListFile::~QZListFile()
{
    // A subclass has closed its own part already; this closes what is left.
    QZListFile::Close();
}

// Must be called before Open, which compares the magic and version with the file or writes them
// into a new one. One byte is given up so that the stored magic always ends in a NUL.
void QZListFile::SetMagic(const QByteArray& magic, quint16 version)
{
    m_magic = magic.left(MagicSize - 1);
    m_version = version;
}

// Leaves the path, the open problems and the damage reason alone, so they can still be read once
// the file is closed.
void QZListFile::reset()
{
    m_open = false;
    m_readOnly = false;
    m_modified = false;
    m_created = false;
    m_damaged = false;
    m_records.clear();
    m_free.clear();
    m_hint = 0;
}

// Leaves exactly one problem, the refusal itself, and returns 0 so that the open functions can
// return its result directly.
BOOL QZListFile::RefuseOpen(const QString& message, const QString& reason)
{
    m_file.close();
    reset();
    m_openProblems.clear();
    AddOpenProblem(message, reason);
    return 0;
}

// Each problem starts with a line break, so the result can be appended directly to a message;
// without problems it is empty.
QString QZListFile::TakeOpenProblemLines()
{
    QString lines;
    for (const CoreError& problem : TakeOpenProblems())
        lines += QLatin1Char('\n') + problem.Text();
    return lines;
}

void QZListFile::AddOpenProblem(const QString& message, const QString& reason, unsigned icon)
{
    m_openProblems.append({message, QDir::toNativeSeparators(m_path), reason, kListReadCaption, icon});
}

// A non-zero result does not mean that the file is whole or writable. A damaged file opens with
// the records that could be reached and m_damaged set, and a file that cannot be written or locked
// falls back to reading.
BOOL QZListFile::Open(const QString& path, BOOL create, BOOL readOnly)
{
    Close();
    m_openProblems.clear();
    m_damageReason.clear();
    m_file.setFileName(path);
    m_path = path;
    // Keeps the trailing slash. A bare file name has no slash, so lastIndexOf gives -1, the length
    // becomes 0 and the folder is empty.
    m_folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);

    const QString undoPath = UndoPath(path);
    const auto cannotOpen = [&] { return RefuseOpen(kUnreadableText, m_file.errorString()); };
    const auto refuseUnfinished = [&](const QString& reason) {
        return RefuseOpen(kUnfinishedSaveText.arg(QFileInfo(path).fileName()), reason);
    };
    const QString undoLeft = QStringLiteral("保存の前の状態を持つファイル「%1」が残っています。")
                                 .arg(QFileInfo(undoPath).fileName());
    // A request to create takes precedence over one to only read. A missing file opened only for
    // reading is an error here and is not created.
    if (!create && readOnly) {
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return cannotOpen();
        m_readOnly = true;
        // A save cut short: only a writer can put the old bytes back.
        if (QFile::exists(undoPath))
            return refuseUnfinished(undoLeft);
        return openExisting();
    }

    const QFileInfo info(path);
    const bool exists = info.exists();
    // A file without any write permission bit is read-only for everyone, whatever access() says.
    const QFile::Permissions writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    const bool mayWrite = info.isWritable() && (info.permissions() & writeBits);
    // Opening a missing file for writing creates it, so the caller need not ask for creation.
    if (!exists)
        create = true;
    if (create) {
        // An existing file is replaced only when the user lets us write it and no other writer has it.
        if (exists && (!info.isFile() || !mayWrite))
            return RefuseOpen(kUnreadableText, QStringLiteral("ファイルに書き込めません。"));
        // With NewOnly the open fails if another process created the file after the check above,
        // instead of emptying that file.
        const QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Unbuffered;
        if (!m_file.open(exists ? mode : mode | QIODevice::NewOnly))
            return cannotOpen();
        // The lock comes before the truncation, so a file that another writer holds keeps its
        // contents.
        if (!BlockChain::TryLockWriter(m_file) || !m_file.resize(0))
            return RefuseOpen(kUnreadableText, QStringLiteral("ほかのプログラムが書き込み中です。"));
        // An old undo file describes the contents just discarded; left in place, the next writable
        // open would play it over the new file.
        QFile::remove(undoPath);
        m_header.fill('\0');
        qstrncpy(m_header.data(), m_magic.constData(), MagicSize);
        put16(m_header, kHdrVersion, m_version);
        if (!writeAt(0, m_header)) {
            // The write's own failure has been reported.
            m_file.close();
            QFile::remove(path);
            return 0;
        }
        m_open = true;
        m_created = true;
        // Makes the first Flush write the complete header even if no record is ever added.
        m_modified = true;
        return 1;
    }

    // The user's read-only permission stands: such a file is only read.
    bool writable = mayWrite && m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    // Another writer has the file, so it is opened again below for reading.
    if (writable && !BlockChain::TryLockWriter(m_file)) {
        m_file.close();
        writable = false;
    }
    if (!writable) {
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return cannotOpen();
        m_readOnly = true;
    }
    // The undo file may belong to an update that another writer is running right now. A reader can
    // neither play it back nor rely on the half-changed file, so the open is refused.
    if (QFile::exists(undoPath) && m_readOnly)
        return refuseUnfinished(undoLeft);
    // Comes after the lock and before the chains are read, because playing back the old bytes can
    // change the header, the links and the file length.
    if (QFile::exists(undoPath) && !applyUndo(undoPath))
        return refuseUnfinished(QStringLiteral("保存の前の状態に戻せませんでした。"));
    return openExisting();
}

// Expects m_file to be open and any undo file to be dealt with. Checks length, magic and version
// in that order before it touches the lists, so a refused file leaves no entries behind.
bool QZListFile::openExisting()
{
    m_file.seek(0);
    const QByteArray header = m_file.read(HeaderSize);
    // The stored magic ends at its first NUL, or at the field's end if there is none; the bound
    // also covers a file shorter than the field.
    const QByteArray magic(header.constData(),
                           qstrnlen(header.constData(), qMin<qsizetype>(MagicSize, header.size())));
    if (header.size() < HeaderSize) {
        return RefuseOpen(kWrongFormatText,
                          QStringLiteral("ファイルが%1バイトで終わり、先頭の%2バイトに足りません。")
                              .arg(header.size())
                              .arg(HeaderSize));
    }
    if (magic != m_magic) {
        return RefuseOpen(
            kWrongFormatText,
            QStringLiteral("先頭が「%1」で始まっていません。").arg(QString::fromLatin1(m_magic)));
    }
    // Older versions are accepted and newer ones refused. Flush later stores m_version, so an
    // older file takes the current number once it is changed.
    if (const quint16 version = get16(header, kHdrVersion); version > m_version) {
        return RefuseOpen(
            kTooNewText,
            QStringLiteral("ファイルのバージョンは%1、読めるのは%2までです。").arg(version).arg(m_version));
    }
    // The header is kept whole, so bytes without a field here are written back as they were read.
    m_header = header;
    m_open = true;
    m_records.clear();
    m_free.clear();
    m_hint = 0;
    // One set for both chains: a block that both reach, or a chain that turns back, ends the walk.
    QSet<quint32> seen;
    // Damage in the record chain does not stop the free chain from being walked. Blocks collected
    // before a break stay in the lists.
    for (const int head : {kHdrFirstRecord, kHdrFirstFree}) {
        QString why;
        if (walkChain(get32(header, head), seen, &why))
            continue;
        m_damaged = true;
        if (m_damageReason.isEmpty())
            m_damageReason = why;
    }
    // One problem for the file, where the damage was first met.
    if (m_damaged)
        AddOpenProblem(kDamagedText.arg(QFileInfo(m_path).fileName()), m_damageReason, MB_ICONERROR);
    // Reading changes nothing, so closing an untouched file writes nothing.
    m_modified = false;
    return 1;
}

// The callback returns the next block's offset, or -1 to stop the walk as broken. From how far it
// came, the code after the walk works out which of three reasons to give.
bool QZListFile::walkChain(quint32 first, QSet<quint32>& seen, QString* why)
{
    // Stays 0 when no block was visited, which below means that the chain's head itself was
    // unusable.
    quint32 last = 0;
    bool headerBroken = false;
    const bool whole =
        BlockChain::Walk(m_file, first, QZListBlockHeader::Size, HeaderSize, seen,
                         [&](quint32 offset, const QByteArray& bytes) {
                             QZListBlockHeader h;
                             last = offset;
                             // A block smaller than its own header cannot be real, and the
                             // checksum would not reveal it because it does not cover the size.
                             if (!h.FromBytes(bytes) || h.blockSize < quint32(QZListBlockHeader::Size)) {
                                 headerBroken = true;
                                 return qint64(-1);
                             }
                             const QZListIndexEntry entry{offset, h.blockSize, h.key};
                             // The mark decides the list, not the chain. An unmarked block reached
                             // through the free chain becomes a record, placed after those found
                             // so far.
                             if (h.freeMark == QZListBlockHeader::FreeMark)
                                 m_free.append(entry);
                             else
                                 m_records.append(entry);
                             return qint64(h.next);
                         });
    if (whole)
        return true;
    // With a broken header, last is the bad block itself; otherwise that block was readable and
    // its link is what is wrong.
    if (headerBroken)
        *why = QStringLiteral("%1バイト目の記録の見出しが壊れています。").arg(last);
    else if (last == 0)
        *why = QStringLiteral("最初の記録の位置がファイルの外を指しています。");
    else
        *why = QStringLiteral("%1バイト目の記録の次の位置が、ファイルの外か読んだ記録を指しています。")
                   .arg(last);
    return false;
}

void QZListFile::Close()
{
    if (!m_open)
        return;
    // An update that was not committed is undone before the flush, so its changes do not survive
    // the close.
    if (m_inUpdate)
        RollbackUpdate();
    Flush();
    // Only an empty file this object created for writing is removed: a file merely looked at, or one whose
    // chain was damaged, stays.
    const bool remove = m_created && !m_readOnly && !m_damaged && m_records.isEmpty();
    m_file.close();
    if (remove)
        QFile::remove(m_path);
    // Comes last because the decision to remove the file needs the flags and the record list that
    // this clears.
    reset();
}

void QZListFile::Flush()
{
    if (!m_open || m_readOnly || !m_modified)
        return;
    // Free blocks at the end of the file are cut off.
    qint64 cut = m_file.size();
    bool didCut = false;
    // Each round takes the free block with the highest offset and cuts it if it reaches the
    // current end. In a file of 1000 bytes with free blocks at 900 (100 bytes) and 700 (200
    // bytes), the end moves to 900, then to 700. A record at the end stops the loop at once.
    while (!m_free.isEmpty()) {
        int last = 0;
        for (int i = 1; i < m_free.size(); ++i)
            if (m_free[i].offset > m_free[last].offset)
                last = i;
        // The sum is made in 64 bits, since offset and size together can exceed 32 bits.
        if (qint64(m_free[last].offset) + m_free[last].blockSize < cut)
            break;
        cut = m_free[last].offset;
        // The block leaves the chain before the file is shortened, so no link points beyond the
        // new end.
        UnlinkFreeBlock(last);
        didCut = true;
    }
    if (didCut)
        resizeFile(cut);

    // Cleared first so that nothing of a longer earlier magic remains behind a shorter one.
    memset(m_header.data(), 0, MagicSize);
    qstrncpy(m_header.data(), m_magic.constData(), MagicSize);
    put16(m_header, kHdrVersion, m_version);
    put32(m_header, kHdrRecordCount, quint32(m_records.size()));
    put32(m_header, kHdrFreeCount, quint32(m_free.size()));
    put32(m_header, kHdrFirstRecord, m_records.isEmpty() ? 0 : m_records.first().offset);
    put32(m_header, kHdrFirstFree, m_free.isEmpty() ? 0 : m_free.first().offset);
    if (writeAt(0, m_header)) {
        ::fsync(m_file.handle());
        // Reached only after a successful header write; after a failure the flag stays set and a
        // later Flush tries again.
        m_modified = false;
    }
}

// The common guard for changing an existing record: open, writable and an index within the list.
bool QZListFile::canWrite(int index) const
{
    return m_open && !m_readOnly && index >= 0 && index < m_records.size();
}

// The search starts at the last hit and wraps around, which makes lookups in list order cheap.
// With 5 records and a hint of 3 it tries 3, 4, 0, 1, 2. Where several records share a key, the
// one returned therefore depends on the previous lookup.
int QZListFile::FindKey(quint32 key)
{
    const int count = int(m_records.size());
    if (count == 0)
        return -1;
    // Records may have been removed since the last hit. The hint is only a starting place, so any
    // index in range will do.
    if (m_hint >= count)
        m_hint = 0;
    for (int n = 0; n < count; ++n) {
        const int i = (m_hint + n) % count;
        if (m_records[i].key == key) {
            m_hint = i;
            return i;
        }
    }
    return -1;
}

// On failure the output record is left unchanged.
BOOL QZListFile::ReadAt(int index, QZListRecord* out, int maxBytes)
{
    QZListBlockHeader header;
    QByteArray data;
    if (!ReadBlock(index, &header, &data, maxBytes))
        return 0;
    out->key = header.key;
    out->data = data;
    return 1;
}

// A null data pointer reads the header alone, and a maxBytes of 0 or less means the whole record.
// The header is handed over before the data is examined, so it can be filled in even when the
// result is 0.
BOOL QZListFile::ReadBlock(int index, QZListBlockHeader* header, QByteArray* data, int maxBytes)
{
    if (!m_open || index < 0 || index >= m_records.size())
        return 0;
    const QZListIndexEntry& e = m_records[index];
    // One read takes the header and, for small records, the data too: reading a page touches many of them.
    const int firstData = !data ? 0 : maxBytes > 0 ? qMin(maxBytes, kFirstReadData) : kFirstReadData;
    // With a limit of 100 bytes this asks for the header and 100 more; without one, for the header
    // and 4048 more. Near the end of the file fewer may arrive.
    QByteArray bytes = readAt(e.offset, QZListBlockHeader::Size + firstData);
    QZListBlockHeader h;
    if (!h.FromBytes(bytes))
        return 0;
    if (header)
        *header = h;
    if (!data)
        return 1;
    data->clear();
    // Can exceed the record's length, since the read may run into the unused room or the next
    // block; the copy below takes only the wanted part.
    const qint64 got = bytes.size() - QZListBlockHeader::Size;
    // A length beyond the end of the file is damage, never an allocation.
    if (qint64(h.length) > got && qint64(h.length) > m_file.size() - e.offset - QZListBlockHeader::Size)
        return 0;
    const qint64 wanted = maxBytes > 0 ? qMin<qint64>(h.length, maxBytes) : qint64(h.length);
    if (wanted <= got) {
        *data = bytes.mid(QZListBlockHeader::Size, wanted);
        return 1;
    }
    // A record of 10000 bytes read without a limit has 4048 here already, so the second read
    // fetches the remaining 5952.
    bytes.remove(0, QZListBlockHeader::Size);
    bytes += readAt(qint64(e.offset) + QZListBlockHeader::Size + got, wanted - got);
    *data = bytes;
    return 1;
}

// Looks up one record of any file of this format through its own handle. Only the magic and
// version come from this object, whose open file, lists and problems are untouched.
QZPeekResult QZListFile::PeekRecord(const QString& path, quint32 key, QByteArray* data, int maxBytes) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QZPeekResult::Unreadable;
    const QByteArray header = file.read(HeaderSize);
    const QByteArray magic(header.constData(),
                           qstrnlen(header.constData(), qMin<qsizetype>(MagicSize, header.size())));
    if (header.size() < HeaderSize || magic != m_magic)
        return QZPeekResult::WrongFormat;
    if (get16(header, kHdrVersion) > m_version)
        return QZPeekResult::TooNew;
    qint64 found = -1;
    QZListBlockHeader block;
    // The same walk as an open: the record chain, then the free chain, whose blocks without the free mark
    // count as records too. One set for both chains.
    QSet<quint32> seen;
    // Stops at the first unmarked block with the key. A marked block is passed over even if it
    // still carries that key from its time as a record.
    const auto visit = [&](quint32 offset, const QByteArray& bytes) {
        QZListBlockHeader h;
        if (!h.FromBytes(bytes) || h.blockSize < quint32(QZListBlockHeader::Size))
            return qint64(-1);
        if (h.key != key || h.freeMark == QZListBlockHeader::FreeMark)
            return qint64(h.next);
        found = offset;
        block = h;
        return qint64(0); // a zero link ends the walk here
    };
    bool whole = BlockChain::Walk(file, get32(header, kHdrFirstRecord), QZListBlockHeader::Size, HeaderSize,
                                  seen, visit);
    // The second walk stands before the && so that it runs even when the first chain was broken;
    // the key may still be found there.
    if (found < 0)
        whole = BlockChain::Walk(file, get32(header, kHdrFirstFree), QZListBlockHeader::Size, HeaderSize,
                                 seen, visit) &&
                whole;
    // The key is reported as absent only when both chains were walked to their ends; otherwise its
    // record may lie behind the break.
    if (found < 0)
        return whole ? QZPeekResult::NotFound : QZPeekResult::Damaged;
    const qint64 start = found + QZListBlockHeader::Size;
    // Tested before reading, so a damaged length cannot ask for more memory than the file has
    // bytes.
    if (qint64(block.length) > file.size() - start)
        return QZPeekResult::Damaged;
    const qint64 wanted = maxBytes > 0 ? qMin<qint64>(block.length, maxBytes) : qint64(block.length);
    if (!file.seek(start))
        return QZPeekResult::Damaged;
    const QByteArray bytes = file.read(wanted);
    if (bytes.size() != wanted)
        return QZPeekResult::Damaged;
    if (data)
        *data = bytes;
    return QZPeekResult::Found;
}

QString QZListFile::PeekProblemText(QZPeekResult result)
{
    switch (result) {
    case QZPeekResult::Found:
        return QString();
    case QZPeekResult::WrongFormat:
        return kWrongFormatText;
    case QZPeekResult::TooNew:
        return kTooNewText;
    case QZPeekResult::Damaged:
    case QZPeekResult::NotFound:
        return kDamagedRecordsText;
    // Leaves the switch for the text below, which also serves a value outside the list.
    case QZPeekResult::Unreadable:
        break;
    }
    return kUnreadableText;
}

// Reads at an absolute offset without moving the file position. The result is shorter than asked
// at the end of the file or on an error, so callers judge it by its size.
QByteArray QZListFile::readAt(qint64 offset, qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t n =
            ::pread(m_file.handle(), bytes.data() + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

// Picks the smallest block that is large enough: for 300 bytes and free blocks of 280, 500 and 350
// it takes the 350. If none fits, it may return a smaller block that ends the file and can grow,
// so the caller must compare the sizes again.
int QZListFile::FindFreeBlock(quint32 size) const
{
    int best = -1;
    for (int i = 0; i < m_free.size(); ++i) {
        if (m_free[i].blockSize >= size && (best < 0 || m_free[i].blockSize < m_free[best].blockSize))
            best = i;
    }
    if (best >= 0 || m_free.isEmpty())
        return best;
    int last = 0;
    for (int i = 1; i < m_free.size(); ++i)
        if (m_free[i].offset > m_free[last].offset)
            last = i;
    // The cast is needed because IsLastBlock moves the file position; the lists do not change.
    return const_cast<QZListFile*>(this)->IsLastBlock(m_free[last].offset) ? last : -1;
}

// An offset without a complete header behind it counts as the last block, while a complete but
// damaged header does not.
BOOL QZListFile::IsLastBlock(quint32 offset)
{
    if (!m_file.seek(offset))
        return 1;
    const QByteArray bytes = m_file.read(QZListBlockHeader::Size);
    if (bytes.size() < QZListBlockHeader::Size)
        return 1;
    QZListBlockHeader h;
    if (!h.FromBytes(bytes))
        return 0;
    return qint64(offset) + h.blockSize >= m_file.size();
}

// Writes the record into a new block (the best-fitting free block, or the end of the file with room to
// grow) and links it between its neighbours; on a failed write the file keeps its length.
bool QZListFile::writeNewBlock(const QZListRecord& record, quint32 prevOffset, quint32 nextOffset,
                               QZListIndexEntry* placed)
{
    const quint32 needed = quint32(record.data.size()) + QZListBlockHeader::Size;
    const qint64 fileLength = m_file.size();
    const int freeIndex = FindFreeBlock(needed);
    QZListBlockHeader h;
    quint32 offset = quint32(fileLength);
    // The size for a block placed at the end of the file, with slack so that the record can grow a
    // little later without moving.
    h.blockSize = needed + quint32(m_slack);
    bool grows = true;
    if (freeIndex >= 0) {
        offset = m_free[freeIndex].offset;
        // A block that ends the file and is too small grows with the record and says so.
        grows = m_free[freeIndex].blockSize < needed;
        // A reused block keeps its full size and is not split; what the record does not need
        // remains as room to grow.
        if (!grows)
            h.blockSize = m_free[freeIndex].blockSize;
    }
    h.prev = prevOffset;
    h.next = nextOffset;
    h.key = record.key;
    h.length = quint32(record.data.size());
    QByteArray bytes = h.ToBytes() + record.data;
    // The slack is really written, so the file reaches as far as the block size says and the
    // end-of-file tests hold.
    if (grows)
        bytes.append(QByteArray(m_slack, '\0'));
    if (!writeAt(offset, bytes)) {
        if (m_file.size() > fileLength)
            resizeFile(fileLength);
        return false;
    }
    // Neighbours are linked only after the block is written, so the chain does not lead to
    // unwritten bytes. Without a previous record the block becomes the head.
    if (prevOffset)
        writeLink(prevOffset, kBlkNext, offset);
    else
        setHead(kHdrFirstRecord, offset);
    if (nextOffset)
        writeLink(nextOffset, kBlkPrev, offset);
    // The index is still valid because m_free has not changed since the search. Unlinking touches
    // only the neighbours in the free chain, not the header just written into this block.
    if (freeIndex >= 0)
        UnlinkFreeBlock(freeIndex);
    *placed = {offset, h.blockSize, record.key};
    return true;
}

// An index outside the list, such as -1, appends. Returns the position used, or -1 on failure.
int QZListFile::InsertAt(int index, const QZListRecord& record)
{
    if (!m_open || m_readOnly)
        return -1;
    const int count = int(m_records.size());
    const int pos = index >= 0 && index < count ? index : count;
    // Both neighbours are read before the list changes: inserting at 1 among three records links
    // the new block between the present records 0 and 1.
    const quint32 prevOffset = pos > 0 ? m_records[pos - 1].offset : 0;
    const quint32 nextOffset = pos < count ? m_records[pos].offset : 0;

    QZListIndexEntry placed;
    if (!writeNewBlock(record, prevOffset, nextOffset, &placed))
        return -1;
    m_records.insert(pos, placed);
    m_modified = true;
    return pos;
}

// Returns 1 when done, 0 when the index or file does not allow it and -1 when writing failed, so
// the result must not be tested as a plain boolean. The record keeps its list position even if its
// block moves.
int QZListFile::ReplaceAt(int index, const QZListRecord& record)
{
    if (!canWrite(index))
        return 0;
    const QZListIndexEntry old = m_records[index];
    const quint32 prevOffset = index > 0 ? m_records[index - 1].offset : 0;
    const quint32 nextOffset = index + 1 < m_records.size() ? m_records[index + 1].offset : 0;
    const quint32 needed = quint32(record.data.size()) + QZListBlockHeader::Size;
    QZListBlockHeader h;
    h.prev = prevOffset;
    h.next = nextOffset;
    h.key = record.key;
    h.length = quint32(record.data.size());

    // A block of 500 bytes takes any record that needs up to 500 with its header; one needing 600
    // moves. The block size is kept, so the room is still there for the next replacement.
    if (needed <= old.blockSize) {
        h.blockSize = old.blockSize;
        if (!writeAt(old.offset, h.ToBytes() + record.data))
            return -1;
        m_records[index].key = record.key;
        m_modified = true;
        return 1;
    }

    // The record moves: the new block is written whole before the old one is let go.
    QZListIndexEntry placed;
    // The old block is not yet in m_free, so it cannot be chosen as the target. On failure the
    // list still names it.
    if (!writeNewBlock(record, prevOffset, nextOffset, &placed))
        return -1;
    m_records[index] = placed;

    // The old block joins the free chain; the record chain already goes around it.
    QByteArray mark(2, '\0');
    // Marked before it joins the free chain, because an unmarked block found there is read as a
    // record when the file is opened.
    put16(mark, 0, QZListBlockHeader::FreeMark);
    writeAt(old.offset + kBlkFreeMark, mark);
    appendFree(old);
    m_modified = true;
    return 1;
}

// Replaces bytes from the start of the record's data. The limit is the block, not the stored
// length, and that length and any later bytes stay as they are. Empty input succeeds without a
// write.
BOOL QZListFile::OverwriteAt(int index, const QByteArray& bytes)
{
    if (!canWrite(index))
        return 0;
    if (bytes.isEmpty())
        return 1;
    const QZListIndexEntry& e = m_records[index];
    if (quint32(bytes.size()) + QZListBlockHeader::Size > e.blockSize)
        return 0;
    if (!writeAt(qint64(e.offset) + QZListBlockHeader::Size, bytes))
        return 0;
    m_modified = true;
    return 1;
}

// Gives the record a new key and overwrites the start of its data, keeping its block, its place in
// the chain and its stored length. Fails if the key is absent or the data does not fit the block.
BOOL QZListFile::ChangeKey(quint32 key, quint32 newKey, const QByteArray& data)
{
    if (!m_open || m_readOnly)
        return 0;
    const int index = FindKey(key);
    if (index < 0)
        return 0;
    if (quint32(data.size()) + QZListBlockHeader::Size > m_records[index].blockSize)
        return 0;
    QZListBlockHeader h;
    // The present header supplies the links, size, length and scratch word, which are all written
    // back; ToBytes then makes the checksum for the new key.
    if (!ReadBlock(index, &h, nullptr))
        return 0;
    h.key = newKey;
    // Header and data in one write: the record never carries the new key with half its new bytes.
    if (!writeAt(m_records[index].offset, h.ToBytes() + data))
        return 0;
    m_records[index].key = newKey;
    m_modified = true;
    return 1;
}

BOOL QZListFile::DeleteAt(int index)
{
    if (!canWrite(index))
        return 0;
    const QZListIndexEntry e = m_records[index];
    // Asked before the block is freed, while its header is still untouched.
    const bool last = IsLastBlock(e.offset);
    if (!FreeBlockAt(index, true))
        return 0;
    if (last) {
        // FreeBlockAt has just appended this block, so it is the last entry. It leaves the chain
        // again before the file is cut at its offset.
        UnlinkFreeBlock(int(m_free.size()) - 1);
        resizeFile(e.offset);
    }
    // Removed only now, because FreeBlockAt finds the neighbours through this list.
    m_records.removeAt(index);
    m_modified = true;
    return 1;
}

// Takes the block out of the record chain on disk and adds it to the free chain, but leaves the
// entry in m_records for the caller to remove.
BOOL QZListFile::FreeBlockAt(int index, BOOL mark)
{
    if (!canWrite(index))
        return 0;
    const QZListIndexEntry e = m_records[index];
    if (mark) {
        QByteArray bytes(2, '\0');
        put16(bytes, 0, QZListBlockHeader::FreeMark);
        if (!writeAt(e.offset + kBlkFreeMark, bytes))
            return 0;
    }
    const quint32 prevOffset = index > 0 ? m_records[index - 1].offset : 0;
    const quint32 nextOffset = index + 1 < m_records.size() ? m_records[index + 1].offset : 0;
    if (prevOffset)
        writeLink(prevOffset, kBlkNext, nextOffset);
    else
        setHead(kHdrFirstRecord, nextOffset);
    if (nextOffset)
        writeLink(nextOffset, kBlkPrev, prevOffset);
    // Follows the relinking because it overwrites the block's own next link with 0, which would
    // end the record chain here if the chain still ran through the block.
    appendFree(e);
    m_modified = true;
    return 1;
}

void QZListFile::appendFree(const QZListIndexEntry& entry)
{
    // New free blocks go to the end of the chain, so DeleteAt can rely on finding its block last.
    const quint32 lastOffset = m_free.isEmpty() ? 0 : m_free.last().offset;
    // Its own links first, so the block is whole before the chain reaches it.
    writeAt(qint64(entry.offset) + kBlkPrev, listLe32(lastOffset) + listLe32(0));
    if (lastOffset)
        writeLink(lastOffset, kBlkNext, entry.offset);
    else
        setHead(kHdrFirstFree, entry.offset);
    m_free.append(entry);
    m_modified = true;
}

// Leaves the block's own mark and links as they are: by then it has been rewritten as a record or
// is about to be cut off.
BOOL QZListFile::UnlinkFreeBlock(int index)
{
    if (!m_open || m_readOnly || index < 0 || index >= m_free.size())
        return 0;
    const quint32 prevOffset = index > 0 ? m_free[index - 1].offset : 0;
    const quint32 nextOffset = index + 1 < m_free.size() ? m_free[index + 1].offset : 0;
    if (prevOffset)
        writeLink(prevOffset, kBlkNext, nextOffset);
    else
        setHead(kHdrFirstFree, nextOffset);
    if (nextOffset)
        writeLink(nextOffset, kBlkPrev, prevOffset);
    m_free.removeAt(index);
    m_modified = true;
    return 1;
}

void QZListFile::FreeBuffer(QZListRecord* record) const
{
    if (record)
        record->data.clear();
}

// During an update the old bytes are kept first, and if that fails nothing is overwritten. After a
// failed write part of the bytes may already be in the file; an update recovers from that by
// rolling back.
bool QZListFile::writeAt(qint64 offset, const QByteArray& bytes)
{
    if (m_inUpdate && !keepOriginal(offset, bytes.size()))
        return false;
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(m_file.handle(), bytes.constData() + done, size_t(bytes.size() - done),
                                   off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failWrite(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += n;
    }
    AfterFileWrite();
    return true;
}

// The field is an offset within the block header, such as that of the previous or next link.
bool QZListFile::writeLink(quint32 blockOffset, int field, quint32 value)
{
    return writeAt(qint64(blockOffset) + field, listLe32(value));
}

void QZListFile::setHead(int field, quint32 offset)
{
    // The chain heads are kept true on disk at once, so a process that dies before its flush leaves a file
    // whose chains can still be walked.
    if (get32(m_header, field) == offset)
        return;
    // The copy in memory changes as well, since Flush writes the whole header from it.
    put32(m_header, field, offset);
    writeAt(field, listLe32(offset));
}

// Turns the error number into a message in m_lastError. Errors that the user can act on get their
// own wording, and the rest show the number.
void QZListFile::failWrite(int error)
{
    const QString name = QFileInfo(m_path).fileName();
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        m_lastError =
            QStringLiteral("ディスクの空き容量が足りないため、「%1」に書き込めませんでした。").arg(name);
        break;
    case EFBIG:
        m_lastError =
            QStringLiteral("ファイルが大きくなりすぎるため、「%1」に書き込めませんでした。").arg(name);
        break;
    case EROFS:
    case EACCES:
    case EPERM:
        m_lastError =
            QStringLiteral("書き込みが許可されていないため、「%1」に書き込めませんでした。").arg(name);
        break;
    default:
        m_lastError = QStringLiteral("「%1」に書き込めませんでした。(エラー番号 %2)").arg(name).arg(error);
        break;
    }
    // Inside an update the caller reports the failure of the whole change, with this reason.
    if (!m_inUpdate)
        AppMsgBox(m_lastError, QString(), MB_ICONERROR);
}

// Cutting below the length at the start of the update loses old bytes, so those from the new end
// to the old one are kept first. Bytes added during the update need no copy.
bool QZListFile::resizeFile(qint64 length)
{
    if (m_inUpdate && length < m_updateLength && !keepOriginal(length, m_updateLength - length))
        return false;
    return m_file.resize(length);
}

// A hidden neighbour of the file: "a/b.vlb" gives "a/.b.vlb.undo". Being in the same folder, its
// name is made durable by syncing m_folder.
QString QZListFile::UndoPath(const QString& path)
{
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".undo");
}

// Updates do not nest: a second call before the first has ended returns false. On failure no undo
// file is kept and the container stays as it was.
bool QZListFile::BeginUpdate()
{
    if (!m_open || m_readOnly || m_inUpdate)
        return false;
    m_lastError.clear();
    m_undo.setFileName(UndoPath(m_path));
    QByteArray header = kUndoMagic;
    header.append(QByteArray(8, '\0'));
    qToLittleEndian<qint64>(m_file.size(), header.data() + 8);
    if (!m_undo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        failWrite(errno);
        return false;
    }
    // The old bytes must outlive a power cut that comes while the album is overwritten: the undo file and its
    // name are on the disk before the first overwrite.
    int error = appendAll(m_undo.handle(), header);
    if (!error && ::fdatasync(m_undo.handle()) != 0)
        error = errno;
    if (!error)
        error = syncFolder(m_folder);
    if (error) {
        m_undo.close();
        m_undo.remove();
        failWrite(error);
        return false;
    }
    // Divides old bytes from new ones: only what lies below this length has to be kept, because
    // the rest disappears when the file is cut back.
    m_updateLength = m_file.size();
    m_kept.clear();
    // With these copies a rollback restores the lists and header without walking the chains again.
    m_savedRecords = m_records;
    m_savedFree = m_free;
    m_savedHeader = m_header;
    m_savedModified = m_modified;
    // Set last, since from here on writeAt copies old bytes to the undo file.
    m_inUpdate = true;
    return true;
}

bool QZListFile::CommitUpdate()
{
    if (!m_inUpdate)
        return false;
    // The changes are on disk before the old bytes are let go.
    ::fsync(m_file.handle());
    m_inUpdate = false;
    m_undo.close();
    // Removing the undo file is what makes the update final; while it exists, the next writable
    // open goes back to the old state. The header counts are brought up to date by a later Flush.
    m_undo.remove();
    m_kept.clear();
    return true;
}

void QZListFile::RollbackUpdate()
{
    if (!m_inUpdate)
        return;
    m_inUpdate = false;
    // Closed first because applyUndo opens the file again by name, reads it and removes it.
    m_undo.close();
    applyUndo(m_undo.fileName());
    m_kept.clear();
    m_records = m_savedRecords;
    m_free = m_savedFree;
    m_header = m_savedHeader;
    m_modified = m_savedModified;
    m_hint = 0;
}

// m_kept maps the start of each range already saved to its end, and only gaps between those ranges
// are saved. With 100-200 and 300-320 kept in an old file of 1000 bytes, a write to 150-350 saves
// 200-300 and 320-350. A range saved twice would record changed bytes as the old ones.
bool QZListFile::keepOriginal(qint64 offset, qint64 length)
{
    const qint64 end = qMin(offset + length, m_updateLength);
    QByteArray entries;
    QList<QPair<qint64, qint64>> pieces;
    qint64 at = offset;
    while (at < end) {
        // Finds the first kept range that starts after this position; the one before it may cover
        // the position, which then jumps to that range's end.
        auto next = m_kept.upperBound(at);
        if (next != m_kept.begin() && std::prev(next).value() > at) {
            at = std::prev(next).value();
            continue;
        }
        const qint64 pieceEnd = next == m_kept.end() ? end : qMin(end, next.key());
        const QByteArray original = readAt(at, pieceEnd - at);
        QByteArray entry(kUndoEntryHeader, '\0');
        qToLittleEndian<qint64>(at, entry.data());
        qToLittleEndian<quint32>(quint32(original.size()), entry.data() + 8);
        entries += entry + original;
        pieces.append({at, pieceEnd});
        at = pieceEnd;
    }
    // Everything was kept before or lies beyond the old length, so the write goes ahead without
    // the cost of a sync.
    if (entries.isEmpty())
        return true;
    const qint64 undoLength = m_undo.size();
    // All gaps go out in one append with one sync, and the overwrite waits until they are on the
    // disk.
    int error = appendAll(m_undo.handle(), entries);
    if (!error && ::fdatasync(m_undo.handle()) != 0)
        error = errno;
    if (error) {
        // No half entry for a later one to follow.
        if (::ftruncate(m_undo.handle(), undoLength) == 0)
            ::lseek(m_undo.handle(), undoLength, SEEK_SET);
        failWrite(error);
        return false;
    }
    // Noted only after the sync succeeded; otherwise a later write would take these ranges as kept
    // when they are not.
    for (const auto& piece : std::as_const(pieces))
        m_kept.insert(piece.first, piece.second);
    return true;
}

// Writes the kept bytes back and restores the old length. True means that nothing is left to undo;
// after false the undo file may remain for another attempt. The caller must then renew its view of
// the file, by walking the chains in Open or from the saved lists in a rollback.
bool QZListFile::applyUndo(const QString& undoPath)
{
    QFile undo(undoPath);
    // An undo file that does not exist leaves nothing to do, but one that exists and cannot be
    // opened is a failure.
    if (!undo.open(QIODevice::ReadOnly))
        return !undo.exists();
    const QByteArray b = undo.readAll();
    undo.close();
    // A header cut short: the update had not written anything yet.
    if (b.size() < kUndoHeaderSize || !b.startsWith(kUndoMagic))
        return QFile::remove(undoPath);
    // The old length may exceed the present one if the update cut the file, but the bytes cut off
    // are then in the undo file. A file cut from 1000 to 800 has at least 200 kept bytes, so 1000
    // stays within the sum tested below.
    const qint64 length = qFromLittleEndian<qint64>(b.constData() + 8);
    // Only what an update can have left: the old length within the file and the bytes kept, every kept
    // range inside it. Anything else is no undo file of this container and is set aside unused.
    if (length < HeaderSize || length > m_file.size() + b.size()) {
        QFile::remove(undoPath);
        return true;
    }
    // A first pass checks every entry before anything is written, so an unsuitable undo file
    // leaves the container unchanged.
    for (qsizetype at = kUndoHeaderSize; at + kUndoEntryHeader <= b.size();) {
        const qint64 offset = qFromLittleEndian<qint64>(b.constData() + at);
        const qint64 n = qFromLittleEndian<quint32>(b.constData() + at + 8);
        // Comparing with length - offset avoids a sum that could overflow.
        if (offset < 0 || offset > length || n > length - offset) {
            QFile::remove(undoPath);
            return true;
        }
        at += kUndoEntryHeader + n;
    }
    qsizetype at = kUndoHeaderSize;
    // An entry cut short was being kept when the process stopped: its bytes were not yet overwritten.
    while (at + kUndoEntryHeader <= b.size()) {
        const qint64 offset = qFromLittleEndian<qint64>(b.constData() + at);
        const qsizetype n = qFromLittleEndian<quint32>(b.constData() + at + 8);
        if (at + kUndoEntryHeader + n > b.size())
            break;
        const char* bytes = b.constData() + at + kUndoEntryHeader;
        for (qsizetype done = 0; done < n;) {
            // Writes directly instead of through writeAt, which could try to keep the bytes again
            // and would report errors itself.
            const ssize_t w = ::pwrite(m_file.handle(), bytes + done, size_t(n - done), off_t(offset + done));
            if (w < 0 && errno == EINTR)
                continue;
            // The undo file stays. Its entries carry absolute offsets, so starting again from the
            // first one gives the same result.
            if (w <= 0)
                return false;
            done += w;
        }
        at += kUndoEntryHeader + n;
    }
    // Cuts off what the update added and syncs the restored bytes before the undo file goes.
    if (length < 0 || !m_file.resize(length) || ::fsync(m_file.handle()) != 0)
        return false;
    // The last step: an interruption before it merely repeats the whole playback at the next
    // writable open.
    return QFile::remove(undoPath);
}
