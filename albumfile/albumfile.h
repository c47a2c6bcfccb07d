#pragma once
// The album document: an album file (".vlb") over the record container. It knows the album header, the
// image-name table, the layout template and, per page, the page header, the item lists and the photo,
// drawing, text and shared-image records the items refer to. Each program holds one: g_albumFile.
// Page deletion with renumbering and page insertion keep a journal record while they run, so a process
// killed midway leaves an album that the next writable open finishes.

#include "albumrecords.h"
#include "qzlistfile.h"

#include <QList>
#include <QSize>
#include <QString>

class CAlbumFile : public QZListFile
{
public:
    static constexpr int StandardQualityFactor = -5;

    CAlbumFile();
    ~CAlbumFile() override;

    // Also refuses a file without a readable album header, and one a page change was cut short in
    // (read-only); why waits in TakeOpenProblems.
    BOOL Open(const QString& path, BOOL create, BOOL readOnly) override;
    // The header of an album file that is not open, read without a message (PeekProblemText gives the
    // reason of a failure); for lists of many albums.
    static QZPeekResult ReadHeaderOnly(const QString& path, AlbumHeader* out);
    void Close() override;
    void Flush() override;

    // An update also restores the album header and the image-name table on a rollback.
    bool BeginUpdate() override;
    void RollbackUpdate() override;

    const AlbumHeader& Header() const { return m_header; }
    // Changes to the header are written by the next flush.
    AlbumHeader& EditHeader()
    {
        SetModified();
        return m_header;
    }
    int GetQualityFactor() const { return m_qualityFactor; }
    void SetQualityFactor(int factor) { m_qualityFactor = factor; }
    // (20000 - 198 x percent) / 100: 90 % gives 21, 100 % gives 2.
    static int QualityFactorFor(int percent);

    BOOL ReadRecord(quint32 key, QZListRecord* out, int maxBytes = 0);
    // Replaces the record of the key, or appends a new one.
    BOOL WriteRecord(quint32 key, const QByteArray& data);
    BOOL DeleteRecord(quint32 key);
    void FreeRecordBuffer(QZListRecord* record) const { FreeBuffer(record); }

    BOOL ReadImage(quint32 key, AlbumImageRecord* out);
    // Without data an existing record's fixed part is rewritten in place; png stores the picture as PNG with
    // its transparency, otherwise as JPEG at the document's quality factor.
    BOOL WriteImage(quint32 key, AlbumImageRecord* record, BOOL withData, BOOL png);
    BOOL ReadPhoto(quint32 key, AlbumPhotoRecord* out);
    BOOL WritePhoto(quint32 key, AlbumPhotoRecord* record, BOOL withData);
    // ReadPhoto that also hands back the record's stored bytes, so an untouched picture can be written
    // again without encoding it anew. With a size (for the screen) a JPEG picture may come out smaller
    // than stored, never below that size; without one it comes out whole.
    BOOL ReadPhotoRecord(quint32 key, AlbumPhotoRecord* out, QByteArray* stored, QSize atLeast = QSize());
    BOOL ReadText(quint32 key, AlbumTextRecord* out);
    BOOL WriteText(const AlbumTextRecord& record) { return WriteRecord(record.key, record.ToBytes()); }

    BOOL ReadPageInfo(int page, AlbumPageInfo* out, BOOL withImage);
    BOOL WritePageInfo(AlbumPageInfo* info, BOOL deleteFirst, BOOL withImage);
    // With skipPlaceholders, empty template frames and template texts without text are left out.
    BOOL ReadPageItems(quint32 key, AlbumPageItems* out, BOOL skipPlaceholders);
    // Refused with a message when a page would hold more than 63 frame items or 63 text items.
    BOOL WritePageItems(quint32 key, AlbumPageItems* items);
    static void ClearPageItems(AlbumPageItems* items);

    // Deletes page N's records (its shared images only when no other page uses them); with renumber the pages
    // after it move down by one.
    BOOL DeletePage(int page, BOOL renumber);
    // Moves pages N .. count up by one; page N is then free. Refused beyond the page count or past page 4095.
    BOOL InsertPage(int page);
    // The message for a page whose header or item lists cannot be read: it names the album and the page, and
    // on a line under it gives the reason of the failed read.
    QString PageDamagedText(int page) const;
    // Why the last read of a record failed: which record, and missing, cut short, damaged or an unreadable
    // picture.
    const QString& LastReadReason() const { return m_readReason; }
    // The first picture of the open album stored in a format other than JPEG or PNG, for the window that
    // shows its pages to report; once per opened album, taken once.
    CoreError TakePictureProblem() { return std::exchange(m_pictureProblem, {}); }
    // Deletes a shared image's record together with its name, so the name table lists only stored images.
    BOOL DeleteImage(quint32 imageKey);
    // The first page other than exceptPage whose figures use the image, or 0.
    int IsImageUsed(quint32 imageKey, int exceptPage);

    // The image-name table: one file name per shared image.
    BOOL ReadNameTable();
    BOOL WriteNameTable();
    int FindImageName(const QString& name, quint32* key) const;
    int GetImageName(quint32 key, QString* name) const;
    BOOL SetImageName(const QString& name, quint32 key);
    // The first free shared-image key; 0 (with a message) when all 4095 are taken.
    quint32 NewImageKey();
    void ClearNameTable();
    int GetImageNameCount() const { return int(m_names.size()); }

protected:
    struct Journal
    {
        static constexpr int Size = 24;
        static constexpr quint16 DeleteOp = 1;
        static constexpr quint16 InsertOp = 2;
        quint16 op = 0;
        quint16 phase = 0; // deleting: 0 while the page's records go, 1 while the pages after it move
        qint32 page = 0;
        qint32 oldCount = 0;
        qint32 current = 0; // the page being moved
        QByteArray ToBytes() const;
        bool FromBytes(const QByteArray& bytes);
    };

private:
    struct ImageName
    {
        quint32 key = 0;
        QString name;
    };

    bool writable() const { return IsOpen() && !IsReadOnly(); }
    // Sets the reason of a failed read; returns false.
    bool failRead(const QString& reason);
    bool decodePicture(quint32 key, const QByteArray& bytes, KitBitmap* out, QSize atLeast = QSize());
    // A record's fixed part that its reader took; false (with the reason) when it did not.
    bool checkRead(quint32 key, bool read);
    bool encodePicture(const KitBitmap& image, bool png, QByteArray* out) const;
    void deletePageRecords(int page);
    void movePage(int from, int to);
    void moveRecord(quint32 oldKey, quint32 newKey, const QByteArray& prefix);
    bool writeJournal(const Journal& journal);
    void runJournal(Journal journal);
    void recomputeTotals();
    void removeImageName(quint32 key);
    void pruneNameTable();

    AlbumHeader m_header;
    QList<ImageName> m_names;
    AlbumHeader m_savedHeader;
    QList<ImageName> m_savedNames;
    int m_qualityFactor = StandardQualityFactor;
    bool m_unsupportedFound = false;
    CoreError m_pictureProblem;
    QString m_readReason;
};

extern CAlbumFile g_albumFile;
