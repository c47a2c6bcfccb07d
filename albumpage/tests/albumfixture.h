#pragma once
// Albums made for the album page and viewer tests: a header with the project fields the shelf and the open
// dialog show, and pages of one photo and one text.

#include "albumfile.h"

#include <QFile>
#include <QImage>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QtEndian>
#include <array>

struct AlbumSample
{
    QString name;
    int orderYear = 2024;
    COLORREF spine = 0x3060C0;
    QString projectFolder;
    int photoTotal = 0;
};

inline bool MakeAlbumFile(const QString& path, const AlbumSample& sample)
{
    CAlbumFile album;
    if (!album.Open(path, 1, 0))
        return false;
    AlbumHeader& header = album.EditHeader();
    header.name = sample.name;
    header.orderYear = sample.orderYear;
    header.spineColor = sample.spine;
    header.projectFolder = sample.projectFolder;
    header.projectName = sample.name + QStringLiteral("工事");
    header.projectPlace = QStringLiteral("北区1丁目");
    header.projectNumber = QStringLiteral("R6-12");
    header.startDate.wYear = 2024;
    header.startDate.wMonth = 4;
    header.startDate.wDay = 15;
    header.photoTotal = sample.photoTotal;
    header.quality = 90;
    album.Close();
    return QFile::exists(path);
}

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline std::array<QPoint, 4> CornersOf(const QRect& r)
{
    return {r.topLeft(), QPoint(r.x() + r.width(), r.y()), QPoint(r.x() + r.width(), r.y() + r.height()),
            QPoint(r.x(), r.y() + r.height())};
}

// A page of one photo frame holding the picture and one text box holding the text.
struct SamplePage
{
    QRect photoFrame;
    QImage picture;
    QRect textBox;
    QString text;
    COLORREF textFrame = 0;
    quint16 textStackPos = 0;
};

// Writes the page's item list, photo, text and page information; false at the first record not written.
inline bool WriteSamplePage(CAlbumFile& album, int page, const SamplePage& sample)
{
    AlbumPageItems items;
    items.page = quint16(page);
    AlbumFrameItem frame;
    frame.key = AlbumKey::ItemKey(page, 1, AlbumKey::KindPhoto);
    frame.corners = CornersOf(sample.photoFrame);
    items.frames.append(frame);
    AlbumTextItem text;
    text.key = AlbumKey::ItemKey(page, 1, AlbumKey::KindText);
    text.textNumber = 1;
    text.fontName = QStringLiteral("MS UI Gothic");
    text.fontSize = 12;
    text.corners = CornersOf(sample.textBox);
    text.backColor = 0xFFFFFFFF;
    text.frameColor = sample.textFrame;
    text.stackPos = sample.textStackPos;
    items.texts.append(text);
    items.frameCount = 1;
    items.textCount = 1;
    if (!album.WritePageItems(AlbumKey::PageItemsKey(page), &items))
        return false;
    AlbumPhotoRecord photo;
    photo.fileName = QStringLiteral("P%1.JPG").arg(page, 7, 10, QLatin1Char('0'));
    photo.image = KitBitmap(sample.picture);
    if (!album.WritePhoto(frame.key, &photo, 1))
        return false;
    AlbumTextRecord record;
    record.key = text.key;
    record.text = sample.text;
    if (!album.WriteText(record))
        return false;
    AlbumPageInfo info;
    info.page = quint16(page);
    info.photoCount = 1;
    info.textCount = 1;
    return album.WritePageInfo(&info, 0, 0);
}

// Copies of a whole album of at least two pages, each damaged in one way the programs must name: cut short,
// a block header broken inside page 2's records, and page 2's item lists shorter than their counts.
struct DamagedAlbum
{
    const char* what;
    QString path;
};
inline QList<DamagedAlbum> WriteDamagedCopies(const QString& good, const QString& folder)
{
    const QByteArray bytes = FileBytes(good);
    qint64 itemsAt = -1;
    {
        CAlbumFile album;
        if (!album.Open(good, 0, 1))
            return {};
        const int index = album.FindKey(AlbumKey::PageItemsKey(2));
        if (index < 0)
            return {};
        itemsAt = album.GetEntry(index).offset;
    }
    QByteArray header = bytes;
    header[itemsAt + 14] = char(header[itemsAt + 14] ^ 0x5A); // the key, under the checksum
    QByteArray items = bytes;
    qToLittleEndian<quint16>(60, items.data() + itemsAt + 48 + 10); // sixty frames that are not there
    const QList<QPair<const char*, QByteArray>> copies = {
        {"truncated", bytes.left(itemsAt + 30)}, {"blockheader", header}, {"itemlists", items}};
    QList<DamagedAlbum> out;
    for (const auto& c : copies) {
        const QString path = folder + QString::fromLatin1(c.first) + QStringLiteral(".vlb");
        if (!WriteFileBytes(path, c.second))
            return {};
        out.append({c.first, path});
    }
    return out;
}
