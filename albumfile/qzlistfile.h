#pragma once
// A small keyed record store in one little-endian file: an 80-byte file header, then blocks of one record
// each (a 32-bit key and a byte string) linked into a record chain in logical order and a free chain of
// blocks for reuse. The block index lives in memory; every change is written at once, and only the file
// header's counts wait for Flush. One writer per file: a second one opens it read-only.
// Used from one thread only.

#include "coreerror.h"
#include "wintypes.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <utility>

struct QZListIndexEntry
{
    quint32 offset = 0;
    quint32 blockSize = 0;
    quint32 key = 0;
};

// One record handed in or out: its key and its data.
struct QZListRecord
{
    quint32 key = 0;
    QByteArray data;
};

// The 48-byte header in front of every block.
struct QZListBlockHeader
{
    static constexpr int Size = 48;
    static constexpr quint16 FreeMark = 0xFFFF;

    quint32 blockSize = 0;
    quint32 prev = 0;
    quint32 next = 0;
    quint16 freeMark = 0;
    quint32 key = 0;
    quint32 scratch = 0; // no meaning in the file, but covered by the checksum
    quint32 length = 0;
    quint16 checksum = 0;

    QByteArray ToBytes() const; // with the checksum computed over key and scratch word
    // False when fewer than 48 bytes are given or the checksum does not match.
    bool FromBytes(const QByteArray& bytes);
};

// What a quick look at one record of a file found.
enum class QZPeekResult
{
    Found,
    NotFound,    // the chain holds no record with the key
    Unreadable,  // the file cannot be opened for reading
    WrongFormat, // another kind of file
    TooNew,      // a newer version of the format
    Damaged      // the chain breaks before the record
};

class QZListFile
{
public:
    static constexpr int HeaderSize = 80;
    static constexpr int MagicSize = 20;
    static constexpr int DefaultSlack = 512;

    QZListFile();
    virtual ~QZListFile();
    QZListFile(const QZListFile&) = delete;
    QZListFile& operator=(const QZListFile&) = delete;

    // Opens or creates the file. Without create and with readOnly the file is only read. A file someone else
    // writes, or that the user made read-only, opens read-only. Nothing is shown: why a file was refused,
    // or the damage an open read past, waits in TakeOpenProblems for the window.
    virtual BOOL Open(const QString& path, BOOL create, BOOL readOnly);
    virtual void Close();
    virtual void Flush();

    bool IsOpen() const { return m_open; }
    bool IsReadOnly() const { return m_readOnly; }
    bool IsModified() const { return m_modified; }
    // A chain was cut short by damage when the file was opened.
    bool IsDamaged() const { return m_damaged; }
    // What the last Open found, each with its message, the file and the reason: why it refused the file, or
    // the damage it read past (then the file is open). Taken once.
    CoreErrors TakeOpenProblems() { return std::exchange(m_openProblems, {}); }
    // The same as text to put under a caller's own message: each problem after a line break.
    QString TakeOpenProblemLines();
    QString GetPath() const { return m_path; }
    QString GetFolder() const { return m_folder; }
    int GetCount() const { return int(m_records.size()); }
    int GetFreeCount() const { return int(m_free.size()); }
    const QZListIndexEntry& GetEntry(int index) const { return m_records.at(index); }
    const QZListIndexEntry& GetFreeEntry(int index) const { return m_free.at(index); }
    const QByteArray& GetFileHeader() const { return m_header; }
    int GetSlack() const { return m_slack; }
    void SetSlack(int slack) { m_slack = qMax(0, slack); }

    // The record index of the first record with the key, or -1.
    int FindKey(quint32 key);
    // The key and data of a record; at most maxBytes of data (all of it for 0). 0 for a damaged block.
    BOOL ReadAt(int index, QZListRecord* out, int maxBytes = 0);
    // The same with the block header; with a null data pointer only the header is read.
    BOOL ReadBlock(int index, QZListBlockHeader* header, QByteArray* data, int maxBytes = 0);

    // A new record before the record at index (appended for any index outside the records); its index or -1.
    int InsertAt(int index, const QZListRecord& record);
    // 1 done, 0 refused, -1 the write failed (the old record stays).
    int ReplaceAt(int index, const QZListRecord& record);
    // Overwrites the first bytes of a record's data in place; the stored length stays.
    BOOL OverwriteAt(int index, const QByteArray& bytes);
    // Gives a record a new key in place, writing the data bytes given (at most the block's room) after it.
    BOOL ChangeKey(quint32 key, quint32 newKey, const QByteArray& data = QByteArray());
    BOOL DeleteAt(int index);
    void FreeBuffer(QZListRecord* record) const;

    // A group of changes kept whole. Until CommitUpdate every byte the changes overwrite or cut off is kept
    // first in an undo file beside the container, so RollbackUpdate (or, after the process died, the next
    // writable Open) puts the file back exactly as it was. False, with nothing written, when the undo file
    // cannot be made.
    virtual bool BeginUpdate();
    virtual bool CommitUpdate();
    virtual void RollbackUpdate();
    bool InUpdate() const { return m_inUpdate; }
    // Why the last write failed, in the user's words; empty when none failed since the update began.
    QString LastWriteError() const { return m_lastError; }
    // The undo file of a container file: hidden, beside it.
    static QString UndoPath(const QString& path);

    // Reads the first record with the key from a file that is not opened for use: the file header and the
    // record chain only as far as that record, with no message and no lock. At most maxBytes of the data
    // (all of it for 0).
    QZPeekResult PeekRecord(const QString& path, quint32 key, QByteArray* data, int maxBytes = 0) const;
    // The text the open shows for the same problem (empty for Found).
    static QString PeekProblemText(QZPeekResult result);

protected:
    // Records why the open failed (message, reason) as its one problem, closes the file and returns 0.
    BOOL RefuseOpen(const QString& message, const QString& reason);
    // Where the damage an open read past begins (empty when none).
    const QString& DamageReason() const { return m_damageReason; }
    // Adds a problem of the open in progress.
    void AddOpenProblem(const QString& message, const QString& reason, unsigned icon = MB_ICONWARNING);

    // The magic text and version this class writes and accepts.
    void SetMagic(const QByteArray& magic, quint16 version);
    void SetModified(bool modified = true) { m_modified = modified; }
    // This object created the file (it did not exist, or the create flag replaced it).
    bool IsCreated() const { return m_created; }

    int FindFreeBlock(quint32 size) const;
    BOOL FreeBlockAt(int index, BOOL mark);
    BOOL UnlinkFreeBlock(int index);
    BOOL IsLastBlock(quint32 offset);

    // Called after every write to the file; lets a test stop the process at a chosen write.
    virtual void AfterFileWrite() {}

private:
    bool canWrite(int index) const;
    bool openExisting();
    // False when damage ends the chain; then why says where.
    bool walkChain(quint32 first, QSet<quint32>& seen, QString* why);
    void appendFree(const QZListIndexEntry& entry);
    bool writeAt(qint64 offset, const QByteArray& bytes);
    bool writeNewBlock(const QZListRecord& record, quint32 prevOffset, quint32 nextOffset,
                       QZListIndexEntry* placed);
    // Up to length bytes from the offset, fewer at the end of the file.
    QByteArray readAt(qint64 offset, qint64 length);
    bool writeLink(quint32 blockOffset, int field, quint32 value);
    bool resizeFile(qint64 length);
    // Copies the bytes of [offset, offset + length) that the update has not kept yet into the undo file.
    bool keepOriginal(qint64 offset, qint64 length);
    // Puts back what an undo file kept; false (the undo file stays) when that cannot be done.
    bool applyUndo(const QString& undoPath);
    void failWrite(int error);
    void setHead(int field, quint32 offset);
    void reset();

    QFile m_file;
    QByteArray m_magic;
    quint16 m_version = 256;
    int m_slack = DefaultSlack;
    bool m_open = false;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_created = false;
    bool m_damaged = false;
    QString m_path;
    QString m_folder;
    QByteArray m_header;
    QList<QZListIndexEntry> m_records;
    QList<QZListIndexEntry> m_free;
    int m_hint = 0;
    QString m_lastError;
    CoreErrors m_openProblems;
    QString m_damageReason;

    // The update in progress: the file's length and index when it began, and the ranges already kept.
    bool m_inUpdate = false;
    QFile m_undo;
    qint64 m_updateLength = 0;
    QMap<qint64, qint64> m_kept; // start -> end, not overlapping
    QList<QZListIndexEntry> m_savedRecords;
    QList<QZListIndexEntry> m_savedFree;
    QByteArray m_savedHeader;
    bool m_savedModified = false;
};
