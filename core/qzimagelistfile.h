#pragma once
// The per-folder thumbnail cache ("zorpmage.tmb", "sankou.tmb"): a small record store of
// variable-sized blocks with a used chain and a free chain inside one little-endian file.
// Each entry holds one thumbnail (JPEG bytes) keyed by the bare file name of its image.
// Not thread-safe: callers serialise access. It shows no message: its caller asks what went wrong
// (WasDamaged, WriteError) and decides what the user sees.

#include "wintypes.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

// Describes one entry; the same fields as bytes 14 to 289 of an entry header.
struct QZImageListFileInfo
{
    QString name;         // bare or full path; the file stores the bare name
    int userValue = 0;    // the thumbnail lists store the photo's row index, or -1
    FILETIME lastWrite;   // of the image file
    quint32 fileSize = 0; // low 32 bits of the image file's size
};

class QZImageListFile
{
public:
    static constexpr int HeaderSize = 80;
    static constexpr int EntryHeaderSize = 400;
    static constexpr int Slack = 1024;
    static constexpr int NameSize = 256;

    // One block of either chain, as read at open.
    struct Record
    {
        quint32 offset = 0;
        quint32 blockSize = 0;
        QString name;
        FILETIME lastWrite; // of the image, as stored in the entry
        quint32 fileSize = 0;
        bool seen = false;
    };

    QZImageListFile();
    virtual ~QZImageListFile();
    QZImageListFile(const QZImageListFile&) = delete;
    QZImageListFile& operator=(const QZImageListFile&) = delete;

    BOOL Open(const QString& path, BOOL recreate, BOOL readOnly);
    void Close();
    BOOL Flush();

    bool IsOpen() const { return m_open; }
    bool IsReadOnly() const { return m_readOnly; }
    QString GetPath() const { return m_path; }
    QString GetFolder() const { return m_folder; }
    // The chains were damaged when the file was opened (a writable open rebuilt it empty).
    bool WasDamaged() const { return m_damaged; }
    // The text of the first failed write since the file was opened; empty when none failed.
    QString WriteError() const { return m_writeError; }
    int GetCount() const { return int(m_used.size()); }
    int GetFreeCount() const { return int(m_free.size()); }
    const Record& GetRecord(int index) const { return m_used.at(index); }
    const Record& GetFreeRecord(int index) const { return m_free.at(index); }
    void SetSeen(int index, bool seen);
    void ClearSeenMarks();

    // The entry whose name equals the given one without regard to case; -1 when absent.
    int FindItem(const QString& name, BOOL stripPath = true);
    // Fills the bare name, last-write time and size of an image file (and its whole size when asked);
    // 0 when it does not exist or is not a regular file.
    static BOOL GetFileInfo(const QString& path, QZImageListFileInfo* out, qint64* fullSize = nullptr);
    // 1 when the entry's stored size or time differ from the given ones (or from the file on disk).
    int IsChanged(int index, quint32 size = 0, const FILETIME* lastWrite = nullptr);
    // Whether the entry was made from a file of this size and time, in a read-only file too (where
    // IsChanged reports nothing).
    bool IsCurrent(int index, quint32 size, const FILETIME& lastWrite) const
    {
        return index >= 0 && index < m_used.size() && m_used[index].fileSize == size &&
               m_used[index].lastWrite == lastWrite;
    }

    BOOL ReadItem(int index, QZImageListFileInfo* out, QImage* image, QByteArray* extra = nullptr);
    // The same without decoding: the stored thumbnail bytes, so a caller can decode outside its lock.
    BOOL ReadItemData(int index, QZImageListFileInfo* out, QByteArray* imageBytes,
                      QByteArray* extra = nullptr);
    static BOOL DecodeThumb(const QByteArray& bytes, QImage* image);
    static QByteArray EncodeThumb(const QImage& image);

    // New entry before the entry at index (at the end for -1 or out of range); its index, or -1.
    int Add(int index, const QZImageListFileInfo& info, const QImage& image,
            const QByteArray& extra = QByteArray());
    // The same with thumbnail bytes already encoded.
    int AddEncoded(int index, const QZImageListFileInfo& info, const QByteArray& imageBytes,
                   const QByteArray& extra = QByteArray());
    // Rewrites an entry; without an image the stored one stays (and so must the extra size).
    // 1 on success, -1 when writing failed, 0 when it could not be tried.
    int Replace(int index, const QZImageListFileInfo& info, const QImage* image,
                const QByteArray& extra = QByteArray());
    int ReplaceEncoded(int index, const QZImageListFileInfo& info, const QByteArray* imageBytes,
                       const QByteArray& extra = QByteArray());
    BOOL Delete(int index);

    BOOL ReadEntryHeader(int index, QByteArray* header);
    int FindFreeBlock(int needed);
    BOOL IsLastBlock(quint32 offset);
    BOOL FreeEntryBlock(int index, BOOL markFree);
    BOOL RemoveFreeBlock(int index);

    static quint16 Checksum(const char* entryHeader);

protected:
    // Positioned after an entry's header: reads its extra data and its image bytes.
    virtual BOOL ReadThumb(const QByteArray& header, QByteArray* imageBytes, QByteArray* extra);

private:
    BOOL openFile(const QString& path, BOOL recreate, BOOL readOnly, bool retried);
    bool readChain(quint32 first);
    void noteWriteError();
    bool writeAt(qint64 offset, const QByteArray& bytes);
    bool writeLink(quint32 blockOffset, int field, quint32 value);
    bool writeHeader();
    bool cutFile(qint64 length);
    QByteArray makeEntryHeader(quint32 blockSize, quint32 prev, quint32 next, const QZImageListFileInfo& info,
                               const QByteArray& nameBytes, int extraSize, int imageSize) const;
    void closeQuietly();
    void noteAppended(int index);
    void unlink(const QList<Record>& chain, int index);

    QFile m_file;
    bool m_open = false;
    bool m_readOnly = false;
    bool m_locked = false;
    bool m_damaged = false;
    QString m_writeError;
    QString m_path;
    QString m_folder;
    QList<Record> m_used;
    QList<Record> m_free;
    int m_hint = 0;                         // index of the last FindItem hit
    QHash<QString, QList<int>> m_nameIndex; // case-folded name -> used indices, ascending
    bool m_nameIndexValid = false;
};
