// Fills a thumbnail list from a folder and waits until every thumbnail is present, writing the
// folder's cache "zorpmage.tmb" as the programs do. Prints the time and the peak memory.
//   bench_thumbnails cold|warm <folder> [WIDTHxHEIGHT]
// cold deletes the folder's cache first (decode everything, write the cache); warm reads the cache
// that a cold run left. The thumbnail box defaults to the list's 250 x 225.

#include "apppaths.h"
#include "qzimagelist.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <sys/resource.h>

namespace {

const QString kCacheName = QStringLiteral("zorpmage.tmb");

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Processor time of all threads, user and system.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_thumbnails cold|warm <folder> [WIDTHxHEIGHT]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || (args[1] != QLatin1String("cold") && args[1] != QLatin1String("warm")))
        return usage();
    const bool cold = args[1] == QLatin1String("cold");
    const QString folder = AppPaths::WithSlash(args[2]);
    InitGlobalSettings();

    const QString cache = folder + kCacheName;
    if (cold && QFile::exists(cache)) {
        QFile::setPermissions(cache, QFile::permissions(cache) | QFile::WriteOwner);
        QFile::remove(cache);
    }

    QZImageList list;
    list.resize(1000, 700);
    if (args.size() > 3) {
        const QStringList size = args[3].split(QLatin1Char('x'));
        if (size.size() != 2)
            return usage();
        list.SetThumbnailSize(size[0].toInt(), size[1].toInt());
    }

    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    list.LoadFolder(folder, 1, cache, 0);
    const qint64 listed = clock.elapsed();
    while (list.GetThreadState() != 0) {
        app.processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    app.processEvents();
    app.processEvents();
    const int count = list.GetItemCount();
    int loaded = 0;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        QZImageListItem item;
        list.GetItem(i, &item);
        loaded += item.state == 1;
    }
    list.DeleteAllItems(); // closes and writes the cache
    const qint64 total = clock.elapsed();
    const double cpu = cpuSeconds() - cpuBefore;

    std::printf("%s: %d pictures, %d thumbnails, list filled in %lld ms, all thumbnails in %lld ms "
                "(%.1f pictures/s), processor time %.2f s, peak memory %.1f MB\n",
                cold ? "cold" : "warm", count, loaded, static_cast<long long>(listed),
                static_cast<long long>(total), total > 0 ? 1000.0 * loaded / double(total) : 0.0, cpu,
                peakKilobytes() / 1024.0);
    return loaded > 0 ? 0 : 1;
}
