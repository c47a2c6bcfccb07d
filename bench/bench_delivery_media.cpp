// Writes one delivery medium from a project folder, every photo submitted, and prints the time taken.
//   bench_delivery_media [--prepare-cache] <project folder> <medium folder>
// A folder with TovikInfo.ini is opened as a project; any other folder gives one photo per picture file.
// --prepare-cache first (untimed) fills the folder's thumbnail cache the way the photo list leaves it,
// so that the run measures a project whose photos have been looked at.

#include "deliveryxmlfile.h"
#include "projectstore.h"
#include "qzimagelistfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool prepareCache = args.removeAll(QStringLiteral("--prepare-cache")) > 0;
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s [--prepare-cache] <project folder> <medium folder>\n",
                     qPrintable(args.value(0)));
        return 2;
    }
    const QString projectFolder = QDir(args[1]).absolutePath() + '/';
    const QString medium = QDir(args[2]).absolutePath() + '/';

    CProjectStore store;
    if (QFileInfo::exists(projectFolder + kInfoFileName)) {
        if (!store.Open(projectFolder, true, true))
            return 1;
    } else {
        const QStringList names = QDir(projectFolder)
                                      .entryList({"*.jpg", "*.jpeg", "*.png", "*.tif", "*.tiff", "*.bmp"},
                                                 QDir::Files, QDir::Name | QDir::IgnoreCase);
        QList<_PHOTODATA> records;
        for (const QString& name : names) {
            _PHOTODATA photo;
            photo.FileName = name;
            photo.Title = name;
            photo.MajorClass = QStringLiteral("工事");
            photo.Submit = 1;
            records.append(photo);
        }
        store.ReplaceContent(std::move(records));
    }

    if (prepareCache) {
        QZImageListFile cache;
        if (!cache.Open(projectFolder + QStringLiteral("zorpmage.tmb"), false, false))
            return 1;
        for (const _PHOTODATA& photo : store.Photos()) {
            QZImageListFileInfo key;
            if (cache.FindItem(photo.FileName) >= 0 ||
                !QZImageListFile::GetFileInfo(projectFolder + photo.FileName, &key))
                continue;
            cache.Add(-1, key, CDeliveryXmlFile::MakeThumbnail(projectFolder + photo.FileName));
        }
        cache.Close();
    }

    QElapsedTimer timer;
    timer.start();
    qint64 bytes = 0;
    CDeliveryXmlFile writer;
    writer.ResetCounters();
    writer.m_mediumNo = 1;
    if (!writer.BeginMedium(medium, &store))
        return 1;
    for (int i = 0; i < store.Photos().size(); ++i) {
        if (!writer.AddPhoto(i, projectFolder))
            return 1;
        bytes += QFileInfo(projectFolder + store.Photos()[i].FileName).size();
    }
    writer.Close();
    writer.m_mediumCount = 1;
    if (!writer.WriteIndexXml(&store, medium))
        return 1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%lld photos, %.1f MB, %.3f s, %.1f photos/s\n",
                static_cast<long long>(store.Photos().size()), bytes / 1048576.0, seconds,
                store.Photos().size() / seconds);
    return 0;
}
