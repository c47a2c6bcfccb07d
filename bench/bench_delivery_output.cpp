// The delivery output run (not the dialog) on a project of photos in folders whose thumbnails are cached,
// split at 650 MB, timed side by side with `cp -a` of the same project folder.
//   bench_delivery_output <work folder> [photos (1000)] [folders (10)]
// The work folder receives the project, the media and the copy; it is emptied first.

#include "deliveryoutput.h"
#include "deliveryxmlfile.h"
#include "projectstore.h"
#include "qzimagelistfile.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <cstdio>

namespace {

constexpr int kDistinctPictures = 24;

// A photo-like picture: gradients and noise, so that its JPEG is of a camera's size.
QImage Picture(int seed)
{
    QImage image(2048, 1536, QImage::Format_RGB32);
    quint32 state = quint32(seed) * 2654435761u + 7;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 27);
            line[x] = qRgb((x / 8 + seed * 30 + noise) & 0xFF, (y / 6 + noise) & 0xFF,
                           ((x + y) / 10 + noise) & 0xFF);
        }
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <work folder> [photos] [folders]\n", qPrintable(args.value(0)));
        return 2;
    }
    const QString work = QDir(args[1]).absolutePath() + '/';
    const int photoCount = args.size() > 2 ? args[2].toInt() : 1000;
    const int folderCount = args.size() > 3 ? args[3].toInt() : 10;
    QDir(work).removeRecursively();
    const QString project = work + QStringLiteral("工事/");
    QDir().mkpath(project);

    // The pictures, then the project's folders of copies with their thumbnail caches (untimed).
    QStringList pictures;
    for (int i = 0; i < kDistinctPictures; ++i) {
        pictures << work + QStringLiteral("picture%1.jpg").arg(i);
        Picture(i).save(pictures.last(), "JPG", 92);
    }
    CProjectStore store;
    store.m_info.ProjectName = QStringLiteral("工事");
    QStringList folders;
    for (int f = 0; f < folderCount; ++f)
        folders << project + QStringLiteral("工区%1/").arg(f + 1);
    qint64 totalBytes = 0;
    for (int i = 0; i < photoCount; ++i) {
        const QString folder = folders.at(i % folderCount);
        QDir().mkpath(folder);
        _PHOTODATA photo;
        photo.FileName = QStringLiteral("P%1.JPG").arg(i + 1, 7, 10, QLatin1Char('0'));
        photo.Title = QStringLiteral("写真%1").arg(i + 1);
        photo.MajorClass = QStringLiteral("工事");
        photo.Submit = 1;
        photo.ShotDate.wYear = 2026;
        photo.ShotDate.wMonth = 12;
        photo.ShotDate.wDay = 17;
        QFile::copy(pictures.at(i % kDistinctPictures), folder + photo.FileName);
        totalBytes += QFileInfo(folder + photo.FileName).size();
        store.m_photos.append(photo);
    }
    for (const QString& folder : folders) {
        QZImageListFile cache;
        if (!cache.Open(folder + QStringLiteral("zorpmage.tmb"), false, false))
            return 1;
        for (const QString& name : QDir(folder).entryList({"P*.JPG"}, QDir::Files)) {
            QZImageListFileInfo key;
            if (QZImageListFile::GetFileInfo(folder + name, &key))
                cache.Add(-1, key, CDeliveryXmlFile::MakeThumbnail(folder + name));
        }
        cache.Close();
    }

    // Side by side: the output run, then the plain copy of the same folder.
    const QString out = work + QStringLiteral("out/");
    QDir().mkpath(out);
    QElapsedTimer timer;
    timer.start();
    CDeliveryOutput output;
    CDeliveryOutput::Options options;
    options.outputFolder = out;
    options.addProjectName = false;
    options.capacity = CDeliveryOutput::CapacityOfMB(650);
    const CDeliveryOutput::Result result = output.Run(&store, folders, options, {}, {});
    const double outputSeconds = timer.nsecsElapsed() / 1e9;
    if (result.status != CDeliveryOutput::Status::Done) {
        std::fprintf(stderr, "output failed: %s\n", qPrintable(result.message));
        return 1;
    }
    timer.restart();
    QProcess copy;
    copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), project, work + QStringLiteral("copy")});
    copy.waitForFinished(-1);
    const double copySeconds = timer.nsecsElapsed() / 1e9;
    if (copy.exitCode() != 0)
        return 1;
    std::printf("%d photos in %d folders, %.1f MB, %d media\n", photoCount, folderCount,
                totalBytes / 1048576.0, result.mediumCount);
    std::printf("output %.3f s, cp -a %.3f s, ratio %.2f\n", outputSeconds, copySeconds,
                outputSeconds / copySeconds);
    return 0;
}
