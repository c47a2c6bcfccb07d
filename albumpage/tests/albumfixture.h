#pragma once
// Albums made for the album page tests: a header with the project fields the shelf and the open dialog show.

#include "albumfile.h"

#include <QFile>
#include <QString>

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
