#pragma once
// A new project on disk as the program makes it: the template database and an information file.

#include "apppaths.h"
#include "database.h"
#include "projectstore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <cstdio>

// Creates <libRoot>/<archive>/<name>/ from the program folder's template; returns the folder or "".
inline QString CreateBenchProject(const QString& libRoot, const QString& archive, const QString& name)
{
    const QString folder =
        AppPaths::WithSlash(libRoot) + archive + QLatin1Char('/') + name + QLatin1Char('/');
    if (!QDir().mkpath(folder))
        return QString();
    QFile::remove(folder + kPhotoDbName);
    if (!QFile::copy(AppPaths::ProgramDir() + kPhotoTemplateDbName, folder + kPhotoDbName))
        return QString();
    QFile::setPermissions(folder + kPhotoDbName, QFile::ReadOwner | QFile::WriteOwner);
    CProjectStore store;
    _TOVIKINFO info;
    info.ProjectName = name;
    info.StandardName = QStringLiteral("デジタル写真管理情報基準（案）平成18年1月");
    info.StandardCode = kStandardCode200601;
    info.SpineColor = kDefaultSpineColor;
    return store.WriteInfoFile(folder, &info) ? folder : QString();
}

// Points the data root, settings and work folder below the given folder unless the caller set them.
inline void UseBenchEnvironment(const QString& root)
{
    const struct
    {
        const char* name;
        const char* sub;
    } vars[] = {{"TOVIK_DATA_ROOT", "data"},
                {"TOVIK_SETTINGS_FILE", "settings.ini"},
                {"TOVIK_WORK_DIR", "work"},
                {"TOVIK_USER_DATA_DIR", "user"}};
    for (const auto& v : vars) {
        if (qEnvironmentVariableIsEmpty(v.name))
            qputenv(v.name, (AppPaths::WithSlash(root) + QString::fromLatin1(v.sub)).toLocal8Bit());
    }
}

// A picture that compresses like a photograph.
inline QImage PhotoLike(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x * 250 / width + seed * 40 + (x * y) % 7) & 255, y * 255 / height,
                          ((x + y) * 255 / (width + height) + seed * 17) & 255);
    }
    return image;
}

// The camera photos of a folder (JPEGs from imaging_fixtures) by name; none is said on stderr.
inline QStringList CameraPhotos(const QString& folder)
{
    const QDir cameraFolder(folder);
    QStringList photos;
    for (const QString& name :
         cameraFolder.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files, QDir::Name))
        photos << cameraFolder.absoluteFilePath(name);
    if (photos.isEmpty())
        std::fprintf(stderr, "no camera photos in %s (make them with imaging_fixtures)\n",
                     qPrintable(folder));
    return photos;
}
