#pragma once
// The records of an album file and their keys. Each record converts to and from its exact bytes:
// little-endian integers, CP932 texts NUL-terminated in zero-padded fields (cut on a character boundary).

#include "imaging/imaging.h"
#include "wintypes.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <array>

// Record keys. Bits 0-3 record kind, 4-11 page bits 0-7, 12-17 item sequence number, 18-21 page bits 8-11,
// bit 31 an empty template frame (a placeholder).
namespace AlbumKey {
constexpr quint32 Header = 16;
constexpr quint32 NameTable = 96;
constexpr quint32 Template = 0x1001;
// The record of an interrupted page deletion or insertion (finished when the album is next opened).
constexpr quint32 Journal = 0x70;

constexpr quint32 KindMask = 0xF;
constexpr quint32 KindFigure = 0;
constexpr quint32 KindPageHeader = 1;
constexpr quint32 KindPhoto = 2;
constexpr quint32 KindText = 3;
constexpr quint32 KindDrawing = 6;
constexpr quint32 Placeholder = 0x80000000u;
constexpr quint32 PageBitsMask = 0x3C0FF0; // bits 4-11 and 18-21
constexpr quint32 SequenceMask = 0x3F000;

constexpr int MaxPage = 4095;
constexpr int MaxImage = 4095;
constexpr int MaxItems = 63; // frame items, and text items, of one page

// The page base b(N) = (N & 0xFF) | ((N & 0xF00) << 6).
constexpr quint32 PageKeyBase(int page)
{
    return quint32((page & 0xFF) | ((page & 0xF00) << 6));
}
constexpr quint32 PageHeaderKey(int page)
{
    return PageKeyBase(page) << 4 | 1;
}
constexpr quint32 PageItemsKey(int page)
{
    return PageKeyBase(page) << 4 | 0x1001;
}
// The key of item `sequence` (1-based, taken modulo 64) of a page, of the given kind.
constexpr quint32 ItemKey(int page, int sequence, quint32 kind, bool placeholder = false)
{
    return (quint32(sequence) << 12 & SequenceMask) | PageKeyBase(page) << 4 | kind |
           (placeholder ? Placeholder : 0);
}
constexpr quint32 ImageKey(int number)
{
    return quint32(number & 0xFFF) << 12;
}
// The same key with the page bits of another page (kind, sequence and placeholder bit kept).
constexpr quint32 WithPage(quint32 key, int page)
{
    return (key & ~PageBitsMask) | PageKeyBase(page) << 4;
}
constexpr quint32 Kind(quint32 key)
{
    return key & KindMask;
}
constexpr bool IsPlaceholder(quint32 key)
{
    return key & Placeholder;
}
} // namespace AlbumKey

// The album header's hide-on-cover flags, in their stored order.
enum class CoverItem : int
{
    OrderYear,
    ProjectNumber,
    RouteName,
    ProjectName,
    ProjectPlace,
    StartDate,
    EndDate,
    ClientMajor,
    ClientMiddle,
    ClientMinor,
    ClientCode,
    ContractorName,
    ContractorCode
};

// The album header (record 16: these 1504 bytes, then 2 reserved bytes).
struct AlbumHeader
{
    static constexpr int Size = 1504;
    static constexpr int RecordSize = 1506;
    static constexpr int LayoutNameBytes = 30;
    static constexpr int CoverItems = int(CoverItem::ContractorCode) + 1;

    QString name; // the file name without ".vlb"
    quint16 version = 256;
    qint32 pageCount = 0;
    qint32 photoTotal = 0;
    qint32 figureTotal = 0;
    qint32 maxWidth = 0;
    qint32 maxHeight = 0;
    quint16 quality = 0; // percent
    QString layoutName;
    QString projectFolder; // "archive\project\", relative to the managed-photo folder
    qint32 orderYear = 0;
    QString projectNumber;
    QString routeName;
    QString projectName;
    QString projectPlace;
    SYSTEMTIME startDate;
    SYSTEMTIME endDate;
    QString clientMajor;
    QString clientMiddle;
    QString clientMinor;
    QString clientCode;
    QString contractorName;
    QString contractorCode;
    quint32 spineColor = 0; // COLORREF
    std::array<quint8, CoverItems> hideOnCover{};
    QByteArray reserved = QByteArray(2, '\0'); // the record's 2 bytes after the header, kept as read
    QByteArray tail = QByteArray(85, '\0');    // the header's own reserved bytes, kept as read

    QByteArray ToBytes() const; // the whole record, 1506 bytes
    // Missing bytes count as zero.
    void FromBytes(const QByteArray& bytes);
};

// A page header (75 bytes), optionally followed by a page image.
struct AlbumPageInfo
{
    static constexpr int Size = 75;

    quint32 key = 0;
    quint16 page = 0;
    quint16 photoCount = 0;
    quint16 textCount = 0;
    quint16 figureCount = 0;
    quint32 backingKey = 0;
    quint8 fromTemplate = 0;
    KitBitmap image; // in memory only

    QByteArray ToBytes() const;
    bool FromBytes(const QByteArray& bytes);
};

// A frame item or a figure item (62 bytes).
struct AlbumFrameItem
{
    static constexpr int Size = 62;

    quint32 key = 0;
    std::array<QPoint, 4> corners{};
    qint32 angle = 0; // hundredths of a degree
    quint16 stackPos = 0;

    QByteArray ToBytes() const;
    void FromBytes(const char* bytes);
    bool operator==(const AlbumFrameItem&) const = default;
};

// A text item (119 bytes).
struct AlbumTextItem
{
    static constexpr int Size = 119;
    static constexpr int FontNameBytes = 32;

    quint32 key = 0;
    quint16 textNumber = 0;
    QString fontName;
    std::array<QPoint, 4> corners{};
    qint32 angle = 0;
    float lineWidth = 0;
    quint16 round = 0;
    quint32 backColor = 0;  // COLORREF
    quint32 frameColor = 0; // COLORREF
    quint32 textColor = 0;  // COLORREF
    quint16 fontSize = 0;
    quint8 italic = 0;
    quint8 bold = 0;
    quint8 underline = 0;
    quint16 stackPos = 0;

    QByteArray ToBytes() const;
    void FromBytes(const char* bytes);
    bool operator==(const AlbumTextItem&) const = default;
};

// The item lists of a page: a 64-byte header, then the frame, text and figure items the counts say.
struct AlbumPageItems
{
    static constexpr int HeaderSize = 64;

    quint32 key = 0;
    quint32 backingKey = 0;
    quint16 page = 0;
    quint16 frameCount = 0;
    quint16 textCount = 0;
    quint16 figureCount = 0;
    QByteArray reserved = QByteArray(48, '\0');
    // The lists may hold more entries than the counts store (a layout's drawing frames beyond its photo
    // frames).
    QList<AlbumFrameItem> frames;
    QList<AlbumTextItem> texts;
    QList<AlbumFrameItem> figures;

    QByteArray ToBytes() const;
    // False when the bytes are shorter than the counts say.
    bool FromBytes(const QByteArray& bytes);
};

// A text (156 bytes): the key and up to 151 bytes of text (lines separated by CR LF).
struct AlbumTextRecord
{
    static constexpr int Size = 156;
    static constexpr int TextBytes = 151;

    quint32 key = 0;
    QString text;

    QByteArray ToBytes() const;
    bool FromBytes(const QByteArray& bytes);
};

// A photo or reference drawing (226 bytes, then the picture).
struct AlbumPhotoRecord
{
    static constexpr int Size = 226;
    static constexpr int FileNameBytes = 50;
    static constexpr int TitleBytes = 102;

    quint32 key = 0;
    QString fileName; // without folder
    QString title;
    FILETIME shotTime;
    FILETIME lastWrite;
    KitBitmap image; // in memory only

    QByteArray ToBytes() const;
    bool FromBytes(const QByteArray& bytes);
};

// A shared image: a figure or a backing sheet (28 bytes, then the picture).
struct AlbumImageRecord
{
    static constexpr int Size = 28;

    quint32 key = 0;
    KitBitmap image; // in memory only

    QByteArray ToBytes() const;
    bool FromBytes(const QByteArray& bytes);
};

// Text into a fixed field of `size` bytes: CP932, cut on a character boundary to leave room for the NUL.
QByteArray AlbumTextField(const QString& text, int size);
QString AlbumTextFromField(const char* bytes, int size);
