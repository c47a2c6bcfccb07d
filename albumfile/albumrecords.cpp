/*
 * Converts the album's records between their structs and little-endian byte blocks with fixed
 * offsets. The ToBytes methods place fields into a zeroed buffer through FieldWriter, so bytes
 * that no field covers are stored as zero; the FromBytes methods read the same offsets through
 * FieldReader. An offset must therefore change in both directions together, or stored albums are
 * misread. The header and the text record pad short input with zeros, other records refuse it, and
 * the frame and text items leave the length check to the page that contains them.
 */
#include "albumrecords.h"

#include "codec.h"

#include <QtEndian>
#include <cstring>

namespace {

// Writes fields at fixed offsets of a zeroed buffer.
class FieldWriter
{
public:
    explicit FieldWriter(int size) : m_bytes(size, '\0') {}
    void u8(int at, quint8 v) { m_bytes[at] = char(v); }
    // The offset need not be aligned, which the odd ones such as 97 in AlbumTextItem rely on.
    void u16(int at, quint16 v) { qToLittleEndian<quint16>(v, m_bytes.data() + at); }
    void u32(int at, quint32 v) { qToLittleEndian<quint32>(v, m_bytes.data() + at); }
    void f32(int at, float v)
    {
        // Copies the bit pattern, not the numeric value: 1.0f is 0x3F800000 and is stored as 00 00
        // 80 3F.
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        u32(at, bits);
    }
    void text(int at, const QString& t, int size)
    {
        // AlbumTextField returns exactly size bytes, so the copy below fills the field and does
        // not read past its source.
        const QByteArray field = AlbumTextField(t, size);
        std::memcpy(m_bytes.data() + at, field.constData(), size);
    }
    void raw(int at, const QByteArray& b, int size)
    {
        // A shorter array leaves the rest of the field zero, and a longer one is cut to size.
        std::memcpy(m_bytes.data() + at, b.constData(), qMin(size, int(b.size())));
    }
    void corners(int at, const std::array<QPoint, 4>& c)
    {
        // Takes 32 bytes, x before y: the last corner has its x at at + 24 and its y at at + 28.
        for (int i = 0; i < 4; ++i) {
            u32(at + i * 8, quint32(c[i].x()));
            u32(at + i * 8 + 4, quint32(c[i].y()));
        }
    }
    void time(int at, const SYSTEMTIME& t)
    {
        // Sixteen bytes in the member order of SYSTEMTIME, where the day of the week stands
        // between month and day.
        const quint16 v[8] = {t.wYear, t.wMonth,  t.wDayOfWeek, t.wDay,
                              t.wHour, t.wMinute, t.wSecond,    t.wMilliseconds};
        for (int i = 0; i < 8; ++i)
            u16(at + i * 2, v[i]);
    }
    void filetime(int at, const FILETIME& t)
    {
        u32(at, t.dwLowDateTime);
        u32(at + 4, t.dwHighDateTime);
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads fields at fixed offsets; the caller has made sure the bytes are long enough.
class FieldReader
{
public:
    // Keeps the pointer only, so the bytes must outlive the reader.
    explicit FieldReader(const char* bytes) : m_p(bytes) {}
    quint8 u8(int at) const { return quint8(m_p[at]); }
    quint16 u16(int at) const { return qFromLittleEndian<quint16>(m_p + at); }
    quint32 u32(int at) const { return qFromLittleEndian<quint32>(m_p + at); }
    // Brings back negative values that were stored through a quint32 cast.
    qint32 i32(int at) const { return qint32(u32(at)); }
    float f32(int at) const
    {
        const quint32 bits = u32(at);
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    QString text(int at, int size) const { return AlbumTextFromField(m_p + at, size); }
    QByteArray raw(int at, int size) const { return QByteArray(m_p + at, size); }
    std::array<QPoint, 4> corners(int at) const
    {
        std::array<QPoint, 4> c;
        for (int i = 0; i < 4; ++i)
            c[i] = QPoint(i32(at + i * 8), i32(at + i * 8 + 4));
        return c;
    }
    SYSTEMTIME time(int at) const
    {
        SYSTEMTIME t;
        t.wYear = u16(at);
        t.wMonth = u16(at + 2);
        t.wDayOfWeek = u16(at + 4);
        t.wDay = u16(at + 6);
        t.wHour = u16(at + 8);
        t.wMinute = u16(at + 10);
        t.wSecond = u16(at + 12);
        t.wMilliseconds = u16(at + 14);
        return t;
    }
    FILETIME filetime(int at) const { return {u32(at), u32(at + 4)}; }

private:
    const char* m_p;
};

// The header's project-information text fields: offset and width.
struct TextField
{
    int offset;
    // Width in bytes with the closing zero included, so a field of 50 holds at most 49 bytes of
    // text.
    int size;
};
// Fields lie directly against their neighbours: the name fills bytes 0 to 49 and the version
// starts at 50, and projectPlace ends where startDate begins, 813 + 129 = 942. Widening one would
// overwrite the next.
constexpr TextField kName{0, 50};
constexpr TextField kLayoutName{74, AlbumHeader::LayoutNameBytes};
constexpr TextField kProjectFolder{104, 256};
constexpr TextField kProjectNumber{364, 65};
constexpr TextField kRouteName{429, 129};
constexpr TextField kProjectName{558, 255};
constexpr TextField kProjectPlace{813, 129};
constexpr TextField kClientMajor{974, 33};
constexpr TextField kClientMiddle{1007, 33};
constexpr TextField kClientMinor{1040, 33};
constexpr TextField kClientCode{1073, 9};
constexpr TextField kContractorName{1082, 255};
constexpr TextField kContractorCode{1337, 65};

} // namespace

QByteArray AlbumTextField(const QString& text, int size)
{
    // Cutting to size - 1 leaves room for at least one zero, so size must be 1 or more. Five bytes
    // of text in a field of 9 are followed by four zeros.
    QByteArray field = Sjis::TruncateBytes(Sjis::Encode(text), size - 1);
    field.append(QByteArray(size - field.size(), '\0'));
    return field;
}

QString AlbumTextFromField(const char* bytes, int size)
{
    // Stops at the first zero or at size, so a field filled to its last byte is not read beyond
    // its end.
    return Sjis::Decode(bytes, qstrnlen(bytes, size));
}

QByteArray AlbumHeader::ToBytes() const
{
    FieldWriter w(RecordSize);
    w.text(kName.offset, name, kName.size);
    w.u16(50, version);
    w.u32(52, quint32(pageCount));
    w.u32(56, quint32(photoTotal));
    w.u32(60, quint32(figureTotal));
    w.u32(64, quint32(maxWidth));
    w.u32(68, quint32(maxHeight));
    w.u16(72, quality);
    w.text(kLayoutName.offset, layoutName, kLayoutName.size);
    w.text(kProjectFolder.offset, projectFolder, kProjectFolder.size);
    w.u32(360, quint32(orderYear));
    w.text(kProjectNumber.offset, projectNumber, kProjectNumber.size);
    w.text(kRouteName.offset, routeName, kRouteName.size);
    w.text(kProjectName.offset, projectName, kProjectName.size);
    w.text(kProjectPlace.offset, projectPlace, kProjectPlace.size);
    w.time(942, startDate);
    w.time(958, endDate);
    w.text(kClientMajor.offset, clientMajor, kClientMajor.size);
    w.text(kClientMiddle.offset, clientMiddle, kClientMiddle.size);
    w.text(kClientMinor.offset, clientMinor, kClientMinor.size);
    w.text(kClientCode.offset, clientCode, kClientCode.size);
    w.text(kContractorName.offset, contractorName, kContractorName.size);
    w.text(kContractorCode.offset, contractorCode, kContractorCode.size);
    w.u32(1402, spineColor);
    // One byte for each cover item from 1406 on; the items must end before the tail at 1419.
    for (int i = 0; i < CoverItems; ++i)
        w.u8(1406 + i, hideOnCover[i]);
    // The tail, 85 bytes from 1419, is carried as raw bytes, so what was read is written back
    // unchanged.
    w.raw(1419, tail, 85);
    // These two bytes lie behind the header's nominal Size, which is why the buffer is made with
    // RecordSize.
    w.raw(Size, reserved, 2);
    return w.bytes();
}

void AlbumHeader::FromBytes(const QByteArray& bytes)
{
    // There is no failure result: a short record is filled up, so its missing fields read as 0 or
    // empty text, and a longer one is cut.
    QByteArray b = bytes.left(RecordSize);
    b.append(QByteArray(RecordSize - b.size(), '\0'));
    const FieldReader r(b.constData());
    name = r.text(kName.offset, kName.size);
    version = r.u16(50);
    pageCount = r.i32(52);
    photoTotal = r.i32(56);
    figureTotal = r.i32(60);
    maxWidth = r.i32(64);
    maxHeight = r.i32(68);
    quality = r.u16(72);
    layoutName = r.text(kLayoutName.offset, kLayoutName.size);
    projectFolder = r.text(kProjectFolder.offset, kProjectFolder.size);
    orderYear = r.i32(360);
    projectNumber = r.text(kProjectNumber.offset, kProjectNumber.size);
    routeName = r.text(kRouteName.offset, kRouteName.size);
    projectName = r.text(kProjectName.offset, kProjectName.size);
    projectPlace = r.text(kProjectPlace.offset, kProjectPlace.size);
    startDate = r.time(942);
    endDate = r.time(958);
    clientMajor = r.text(kClientMajor.offset, kClientMajor.size);
    clientMiddle = r.text(kClientMiddle.offset, kClientMiddle.size);
    clientMinor = r.text(kClientMinor.offset, kClientMinor.size);
    clientCode = r.text(kClientCode.offset, kClientCode.size);
    contractorName = r.text(kContractorName.offset, kContractorName.size);
    contractorCode = r.text(kContractorCode.offset, kContractorCode.size);
    spineColor = r.u32(1402);
    for (int i = 0; i < CoverItems; ++i)
        hideOnCover[i] = r.u8(1406 + i);
    tail = r.raw(1419, 85);
    reserved = r.raw(Size, 2);
}

QByteArray AlbumPageInfo::ToBytes() const
{
    FieldWriter w(Size);
    w.u32(0, key);
    w.u16(4, page);
    w.u16(6, photoCount);
    w.u16(8, textCount);
    w.u16(10, figureCount);
    // Bytes 12 to 15 belong to no member; they are written as zero and not read back.
    w.u32(16, backingKey);
    w.u8(20, fromTemplate);
    return w.bytes();
}

bool AlbumPageInfo::FromBytes(const QByteArray& bytes)
{
    // Checked before any member is assigned, so a refused record leaves the object as it was.
    if (bytes.size() < Size)
        return false;
    const FieldReader r(bytes.constData());
    key = r.u32(0);
    page = r.u16(4);
    photoCount = r.u16(6);
    textCount = r.u16(8);
    figureCount = r.u16(10);
    backingKey = r.u32(16);
    fromTemplate = r.u8(20);
    return true;
}

QByteArray AlbumFrameItem::ToBytes() const
{
    FieldWriter w(Size);
    w.u32(0, key);
    w.corners(4, corners);
    w.u32(36, quint32(angle));
    w.u16(40, stackPos);
    return w.bytes();
}

// Reads up to byte 41 without a check, so the caller must supply a whole item;
// AlbumPageItems::FromBytes tests the total length first.
void AlbumFrameItem::FromBytes(const char* bytes)
{
    const FieldReader r(bytes);
    key = r.u32(0);
    corners = r.corners(4);
    angle = r.i32(36);
    stackPos = r.u16(40);
}

QByteArray AlbumTextItem::ToBytes() const
{
    // The fields are packed without alignment gaps, as in the three single bytes at 94 to 96
    // followed by a 16-bit value at 97.
    FieldWriter w(Size);
    w.u32(0, key);
    w.u16(4, textNumber);
    w.text(6, fontName, FontNameBytes);
    w.corners(38, corners);
    w.u32(70, quint32(angle));
    w.f32(74, lineWidth);
    w.u16(78, round);
    w.u32(80, backColor);
    w.u32(84, frameColor);
    w.u32(88, textColor);
    w.u16(92, fontSize);
    w.u8(94, italic);
    w.u8(95, bold);
    w.u8(96, underline);
    w.u16(97, stackPos);
    return w.bytes();
}

void AlbumTextItem::FromBytes(const char* bytes)
{
    const FieldReader r(bytes);
    key = r.u32(0);
    textNumber = r.u16(4);
    fontName = r.text(6, FontNameBytes);
    corners = r.corners(38);
    angle = r.i32(70);
    lineWidth = r.f32(74);
    round = r.u16(78);
    backColor = r.u32(80);
    frameColor = r.u32(84);
    textColor = r.u32(88);
    fontSize = r.u16(92);
    italic = r.u8(94);
    bold = r.u8(95);
    underline = r.u8(96);
    stackPos = r.u16(97);
}

QByteArray AlbumPageItems::ToBytes() const
{
    // Each count is held to the length of its list, so the header agrees with the items that
    // follow. A frameCount of 3 with two frames writes 2; a frameCount of 4 with six frames writes
    // the first 4.
    const int frames_ = qMin<int>(frameCount, frames.size());
    const int texts_ = qMin<int>(textCount, texts.size());
    const int figures_ = qMin<int>(figureCount, figures.size());
    FieldWriter w(HeaderSize);
    w.u32(0, key);
    w.u32(4, backingKey);
    w.u16(8, page);
    w.u16(10, quint16(frames_));
    w.u16(12, quint16(texts_));
    w.u16(14, quint16(figures_));
    w.raw(16, reserved, 48);
    QByteArray bytes = w.bytes();
    bytes.reserve(HeaderSize + AlbumFrameItem::Size * (frames_ + figures_) + AlbumTextItem::Size * texts_);
    // The order frames, texts, figures is part of the format: items carry no type mark, and
    // FromBytes tells them apart by the counts alone.
    for (int i = 0; i < frames_; ++i)
        bytes += frames[i].ToBytes();
    for (int i = 0; i < texts_; ++i)
        bytes += texts[i].ToBytes();
    for (int i = 0; i < figures_; ++i)
        bytes += figures[i].ToBytes();
    return bytes;
}

bool AlbumPageItems::FromBytes(const QByteArray& bytes)
{
    if (bytes.size() < HeaderSize)
        return false;
    const FieldReader r(bytes.constData());
    const int frames_ = r.u16(10);
    const int texts_ = r.u16(12);
    const int figures_ = r.u16(14);
    // The counts come from the data and reach 65535 each, so the size is computed in 64 bits and
    // compared before an item is read. Extra bytes at the end are accepted.
    const qint64 needed = HeaderSize + qint64(AlbumFrameItem::Size) * (frames_ + figures_) +
                          qint64(AlbumTextItem::Size) * texts_;
    if (bytes.size() < needed)
        return false;
    key = r.u32(0);
    backingKey = r.u32(4);
    page = r.u16(8);
    frameCount = quint16(frames_);
    textCount = quint16(texts_);
    figureCount = quint16(figures_);
    reserved = r.raw(16, 48);
    // Clearing lets an object be read into again without keeping the items of its former page.
    frames.clear();
    texts.clear();
    figures.clear();
    // One pointer runs through all three loops, each starting where the one before stopped.
    const char* p = bytes.constData() + HeaderSize;
    for (int i = 0; i < frames_; ++i, p += AlbumFrameItem::Size)
        frames.append(AlbumFrameItem()), frames.last().FromBytes(p);
    for (int i = 0; i < texts_; ++i, p += AlbumTextItem::Size)
        texts.append(AlbumTextItem()), texts.last().FromBytes(p);
    // Figures use the same item layout as frames.
    for (int i = 0; i < figures_; ++i, p += AlbumFrameItem::Size)
        figures.append(AlbumFrameItem()), figures.last().FromBytes(p);
    return true;
}

QByteArray AlbumTextRecord::ToBytes() const
{
    FieldWriter w(Size);
    w.u32(0, key);
    // The field is one byte wider than the longest text, for the closing zero.
    w.text(4, text, TextBytes + 1);
    return w.bytes();
}

bool AlbumTextRecord::FromBytes(const QByteArray& bytes)
{
    // Only the key is required. A record that ends early gives the text it has, since the padding
    // below supplies the closing zero.
    if (bytes.size() < 4)
        return false;
    QByteArray b = bytes.left(Size);
    b.append(QByteArray(Size - b.size(), '\0'));
    const FieldReader r(b.constData());
    key = r.u32(0);
    text = r.text(4, TextBytes + 1);
    return true;
}

QByteArray AlbumPhotoRecord::ToBytes() const
{
    FieldWriter w(Size);
    w.u32(0, key);
    w.text(4, fileName, FileNameBytes);
    w.text(54, title, TitleBytes);
    // Both times take 8 bytes with the low half first, at 156 and 164, so the title must end
    // before 156.
    w.filetime(156, shotTime);
    w.filetime(164, lastWrite);
    return w.bytes();
}

bool AlbumPhotoRecord::FromBytes(const QByteArray& bytes)
{
    if (bytes.size() < Size)
        return false;
    const FieldReader r(bytes.constData());
    key = r.u32(0);
    fileName = r.text(4, FileNameBytes);
    title = r.text(54, TitleBytes);
    shotTime = r.filetime(156);
    lastWrite = r.filetime(164);
    return true;
}

QByteArray AlbumImageRecord::ToBytes() const
{
    FieldWriter w(Size);
    // The key is the only field kept; the rest of the record is written as zero.
    w.u32(0, key);
    return w.bytes();
}

bool AlbumImageRecord::FromBytes(const QByteArray& bytes)
{
    // Bytes beyond Size are accepted and ignored.
    if (bytes.size() < Size)
        return false;
    key = FieldReader(bytes.constData()).u32(0);
    return true;
}
