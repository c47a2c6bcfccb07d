// Thumbnail list benchmarks over real picture folders, run by hand (not part of the test suite).
//
//   bench_thumbnails cold <folder> [WxH] [--workers N]
//       Deletes the folder's cache "zorpmage.tmb", fills a list and waits until every thumbnail is made
//       and the cache written. Prints wall time, processor time and peak memory.
//   bench_thumbnails compare <folder> [--workers N]
//       The cold load beside `VIPS_CONCURRENCY=1 vipsthumbnail` over the same files in as many processes
//       as the list has workers, two rounds in alternating order; prints wall and processor time of both,
//       their ratios and the machine's load.
//   bench_thumbnails link <pictures> <folder> <count> [WxH]
//       Makes <count> hard links "P%07d.JPG" to the pictures in <folder> (small on disk) and writes the
//       folder's cache for them, as a cold load would have left it.
//   bench_thumbnails warm <folder> [WxH] [--budget MB]
//       Fills a list from a folder with a current cache: time until the list is filled and its first
//       screen painted, then scrolls from top to bottom 20 rows a step, painting each step. Prints the
//       paint times, cells shown without their thumbnail, and peak memory per item.
// The thumbnail box defaults to the list's 250 x 225.

#include "benchtiming.h"
#include "qzimagelist.h"
#include "settings.h"
#include "thumbnailpool.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kCacheName = QStringLiteral("zorpmage.tmb");
constexpr int kRowsPerStep = 20;

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: bench_thumbnails cold|compare|warm <folder> [WxH] [--workers N] [--budget MB]\n"
                 "       bench_thumbnails link <pictures> <folder> <count> [WxH]\n");
    return 2;
}

struct Options
{
    QSize box{250, 225};
    int workers = 0;
    qint64 budget = -1;
};

bool parseOptions(const QStringList& args, int from, Options* out)
{
    for (int i = from; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--workers") && i + 1 < args.size()) {
            out->workers = args[++i].toInt();
        } else if (a == QLatin1String("--budget") && i + 1 < args.size()) {
            out->budget = args[++i].toLongLong() * 1024 * 1024;
        } else if (a.contains(QLatin1Char('x'))) {
            const QStringList size = a.split(QLatin1Char('x'));
            out->box = QSize(size[0].toInt(), size[1].toInt());
        } else {
            return false;
        }
    }
    return out->box.isValid();
}

QString slashed(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void removeCache(const QString& folder)
{
    const QString cache = folder + kCacheName;
    if (QFile::exists(cache)) {
        QFile::setPermissions(cache, QFile::permissions(cache) | QFile::WriteOwner);
        QFile::remove(cache);
    }
}

// Sleeps in the event loop as the programs do: every finished thumbnail arrives as an event.
void waitIdle(QApplication& app, QZImageList& list)
{
    while (list.GetThreadState() != 0)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    app.processEvents();
}

struct ColdResult
{
    int pictures = 0;
    int thumbnails = 0;
    double wall = 0;
    double cpu = 0;
};

ColdResult coldLoad(QApplication& app, const QString& folder, const Options& options)
{
    removeCache(folder);
    QZImageList list;
    list.resize(1000, 700);
    list.SetThumbnailSize(options.box.width(), options.box.height());
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    list.LoadFolder(folder, 1, folder + kCacheName, 0);
    waitIdle(app, list);
    ColdResult r;
    r.pictures = list.GetItemCount();
    for (int i = 0; i < list.GetItemCount(); ++i) {
        QZImageListItem item;
        list.GetItem(i, &item);
        r.thumbnails += item.state == 1;
    }
    list.DeleteAllItems(); // closes and writes the cache
    r.wall = clock.nsecsElapsed() / 1e9;
    r.cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    return r;
}

int runCold(QApplication& app, const QString& folder, const Options& options)
{
    const ColdResult r = coldLoad(app, folder, options);
    std::printf(
        "cold: %d pictures, %d thumbnails, %d workers, %.2f s (%.1f pictures/s), processor time %.2f s, "
        "peak memory %.1f MB\n",
        r.pictures, r.thumbnails, CThumbnailPool::Instance().WorkerCount(), r.wall,
        r.wall > 0 ? r.thumbnails / r.wall : 0.0, r.cpu, peakKilobytes() / 1024.0);
    return r.thumbnails > 0 ? 0 : 1;
}

// vipsthumbnail of the files in as many one-thread processes as the list has workers: the same threads.
bool runVips(const QStringList& files, const Options& options, int processes, double* wall, double* cpu)
{
    QTemporaryDir out;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> running;
    for (int p = 0; p < processes; ++p) {
        QStringList args{QStringLiteral("--size"),
                         QStringLiteral("%1x%2").arg(options.box.width()).arg(options.box.height()),
                         QStringLiteral("-o"), out.path() + QStringLiteral("/%s.jpg")};
        for (qsizetype i = p; i < files.size(); i += processes)
            args << files.at(i);
        auto vips = std::make_unique<QProcess>();
        vips->setProcessEnvironment(env);
        vips->start(QStringLiteral("vipsthumbnail"), args);
        running.push_back(std::move(vips));
    }
    bool ok = true;
    for (auto& vips : running) {
        vips->waitForFinished(-1);
        if (vips->exitCode() != 0) {
            std::fprintf(stderr, "vipsthumbnail failed: %s\n", vips->readAllStandardError().constData());
            ok = false;
        }
    }
    *wall = clock.nsecsElapsed() / 1e9;
    *cpu = cpuSeconds(RUSAGE_CHILDREN) - childBefore;
    return ok;
}

// Two rounds in alternating order; vipsthumbnail runs as many threads as the list's workers.
int runCompare(QApplication& app, const QString& folder, const Options& options)
{
    QStringList files;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            files << folder + name;
    const int workers = CThumbnailPool::Instance().WorkerCount();
    for (int round = 0; round < 2; ++round) {
        double vipsWall = 0, vipsCpu = 0;
        ColdResult r;
        if (round == 0)
            r = coldLoad(app, folder, options);
        if (!runVips(files, options, workers, &vipsWall, &vipsCpu))
            return 1;
        if (round == 1)
            r = coldLoad(app, folder, options);
        std::printf("round %d (%s first), load %s\n", round + 1, round == 0 ? "list" : "vipsthumbnail",
                    BenchTiming::LoadAverage().constData());
        std::printf(
            "  vipsthumbnail (%d one-thread processes): %lld pictures, wall %.2f s, processor time %.2f s\n",
            workers, static_cast<long long>(files.size()), vipsWall, vipsCpu);
        std::printf("  thumbnail list (%d workers): %d thumbnails, wall %.2f s, processor time %.2f s\n",
                    workers, r.thumbnails, r.wall, r.cpu);
        std::printf("  ratio wall %.3f, ratio processor time %.3f\n", r.wall / vipsWall, r.cpu / vipsCpu);
    }
    return 0;
}

int runLink(const QString& pictures, const QString& folder, int count, const Options& options)
{
    QStringList sources;
    for (const QString& name : QDir(pictures).entryList(QDir::Files, QDir::Name))
        if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            sources << pictures + name;
    if (sources.isEmpty() || count <= 0 || !QDir().mkpath(folder))
        return usage();
    std::vector<QByteArray> thumbs;
    for (const QString& source : sources)
        thumbs.push_back(QZImageListFile::EncodeThumb(CThumbnailPool::LoadScaled(source, options.box)));
    removeCache(folder);
    QZImageListFile cache;
    if (!cache.Open(folder + kCacheName, 1, 0))
        return 1;
    for (int i = 0; i < count; ++i) {
        const QString link = folder + QStringLiteral("P%1.JPG").arg(i + 1, 7, 10, QLatin1Char('0'));
        const size_t source = size_t(i) % size_t(sources.size());
        if (!QFile::exists(link) && ::link(QFile::encodeName(sources[int(source)]).constData(),
                                           QFile::encodeName(link).constData()) != 0)
            return 1;
        QZImageListFileInfo info;
        QZImageListFile::GetFileInfo(link, &info);
        info.userValue = 0;
        cache.AddEncoded(-1, info, thumbs[source]);
    }
    cache.Close();
    std::printf("%d links and their cache in %s\n", count, qPrintable(folder));
    return 0;
}

int runWarm(QApplication& app, const QString& folder, const Options& options)
{
    QZImageList list;
    list.resize(1000, 700);
    list.SetThumbnailSize(options.box.width(), options.box.height());
    list.SetItemMetrics(6, 6, options.box.width() + 6, options.box.height() + 20);
    if (options.budget >= 0)
        list.SetMemoryBudget(options.budget);
    list.show();
    app.processEvents();
    const long baseline = residentKilobytes();

    QElapsedTimer clock;
    clock.start();
    list.LoadFolder(folder, 1, folder + kCacheName, 0);
    list.viewport()->repaint();
    const double firstScreen = clock.nsecsElapsed() / 1e6;
    waitIdle(app, list);
    const double idle = clock.nsecsElapsed() / 1e6;

    // From top to bottom, 20 rows a step; every step painted at once.
    QScrollBar* bar = list.verticalScrollBar();
    std::vector<double> paints;
    int blank = 0;
    int shown = 0;
    for (int value = 0; value <= bar->maximum(); value += kRowsPerStep) {
        bar->setValue(value);
        QElapsedTimer paint;
        paint.start();
        list.viewport()->repaint();
        paints.push_back(paint.nsecsElapsed() / 1e6);
        const int page = (list.VisibleRows() + 1) * list.VisibleCols();
        for (int p = list.FirstVisible(); p < qMin(list.GetItemCount(), list.FirstVisible() + page); ++p) {
            const int index = list.GetItemAtPos(p);
            ++shown;
            if (list.Item(index).state != 1 || !list.Thumbnails().IsInMemory(index))
                ++blank;
        }
        app.processEvents();
    }
    std::sort(paints.begin(), paints.end());
    const double median = paints.empty() ? 0 : paints[paints.size() / 2];
    const double worst = paints.empty() ? 0 : paints.back();
    const int n = list.GetItemCount();
    const long peak = peakKilobytes();
    std::printf("warm: %d items, box %dx%d, budget %s: list filled and first screen painted in %.0f ms, all "
                "thumbnails in %.0f ms\n",
                n, options.box.width(), options.box.height(),
                list.GetMemoryBudget() > 0
                    ? qPrintable(QStringLiteral("%1 MB").arg(list.GetMemoryBudget() / (1024 * 1024)))
                    : "none",
                firstScreen, idle);
    std::printf("scroll: %zu steps of %d rows, paint median %.1f ms, slowest %.1f ms, %d of %d cells shown "
                "without their thumbnail\n",
                paints.size(), kRowsPerStep, median, worst, blank, shown);
    std::printf("memory: peak %.1f MB for the process, %.1f KiB per item above the empty list; %d thumbnails "
                "decoded in memory (%.1f MB)\n",
                peak / 1024.0, n > 0 ? double(peak - baseline) / n : 0.0, list.Thumbnails().CountInMemory(),
                list.Thumbnails().BytesInMemory() / 1048576.0);
    list.DeleteAllItems();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return usage();
    InitGlobalSettings();
    const QString mode = args[1];
    Options options;
    if (mode == QLatin1String("link")) {
        if (args.size() < 5 || !parseOptions(args, 5, &options))
            return usage();
        return runLink(slashed(args[2]), slashed(args[3]), args[4].toInt(), options);
    }
    if (!parseOptions(args, 3, &options))
        return usage();
    if (options.workers > 0)
        CThumbnailPool::Instance().SetWorkerCount(options.workers);
    const QString folder = slashed(args[2]);
    if (mode == QLatin1String("cold"))
        return runCold(app, folder, options);
    if (mode == QLatin1String("compare"))
        return runCompare(app, folder, options);
    if (mode == QLatin1String("warm"))
        return runWarm(app, folder, options);
    return usage();
}
