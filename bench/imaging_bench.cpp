// Single-threaded passes of the imaging layer over every picture of a folder; prints files per second.
//   imaging_bench info  <folder>   header-only information of every picture
//   imaging_bench thumb <folder>   a 160 x 120 thumbnail of every picture

#include "imagehelpers.h"
#include "imaging/imaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

// Runs one pass over the folder's pictures on the main thread and times it as a whole. Returns 0
// when no picture failed, 1 when at least one did and 2 for wrong arguments.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3 || (qstrcmp(argv[1], "info") != 0 && qstrcmp(argv[1], "thumb") != 0)) {
        std::fprintf(stderr, "usage: imaging_bench info|thumb <folder>\n");
        return 2;
    }
    const bool thumbnails = qstrcmp(argv[1], "thumb") == 0;
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    QStringList files;
    // The list is complete before the timer starts, so reading the directory is not part of the
    // figure.
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        if (IsSupportedImageFile(name) || name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)) {
            files << folder.filePath(name);
        }
    }
    QElapsedTimer timer;
    timer.start();
    int failed = 0;
    // Takes one value from each successful result, so two runs over the same files can be
    // compared: a different sum means different output.
    qint64 checksum = 0;
    for (const QString& path : files) {
        if (thumbnails) {
            KitBitmap thumb;
            if (KitLoadFileScaled(path, &thumb, 160, 120) < 1) {
                ++failed;
                continue;
            }
            checksum += thumb.Image().pixel(80, 60) & 0xFF;
        } else {
            KitFileInfo info;
            if (KitGetFileInfo(path, &info) < 1) {
                ++failed;
                continue;
            }
            checksum += info.width;
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The rate counts the listed files, failed ones included: 50 files in 2 s print 25.0 files/s.
    // The zero test guards the division.
    std::printf("%s: %lld files in %.3f s, %.1f files/s (%d failed, checksum %lld)\n", argv[1],
                static_cast<long long>(files.size()), seconds, seconds > 0 ? files.size() / seconds : 0.0,
                failed, static_cast<long long>(checksum));
    return failed ? 1 : 0;
}
