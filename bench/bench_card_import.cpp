// A card import with the default down-size (1280 x 960) into a new project, as the program's import runs
// it, beside `VIPS_CONCURRENCY=1 vipsthumbnail --size 1280x960` of the same photos at the same JPEG
// quality, in alternating order with the write-back flushed before and after each run:
//   one worker    the import with the program's pool at one worker, against vipsthumbnail (processor time)
//   all workers   the import with the pool's own worker count, against the one-worker import (wall time)
//   bench_card_import <work folder> <camera photos> [rounds (2)]
// The camera photos (4000 x 3000 JPEGs with Exif, 3-5 MB; 100 or more) come from imaging_fixtures. The work
// folder receives the projects and vipsthumbnail's output; it is emptied first and at the end.

#include "benchproject.h"
#include "benchtiming.h"
#include "photoimporter.h"
#include "projectstore.h"
#include "settings.h"
#include "thumbnailpool.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kResizeMode = 3; // 1280 x 960, the default down-size

// JPEG quality of an imaging quality factor, as the imaging layer computes it.
int JpegQuality(int qualityFactor)
{
    return std::clamp((200 - qualityFactor) * 100 / 198, 1, 100);
}

// Times fn: wall, and the processor time of this process and of its waited-for children.
template <typename Fn> BenchTiming::Figure Timed(Fn fn)
{
    ::sync();
    const double cpu = BenchTiming::CpuMs() + BenchTiming::ChildrenCpuMs();
    QElapsedTimer timer;
    timer.start();
    if (!fn()) {
        std::fprintf(stderr, "run failed\n");
        std::exit(1);
    }
    ::sync(); // the write-back belongs to the run that caused it
    BenchTiming::Figure figure;
    figure.wallMs = BenchTiming::Ms(timer);
    figure.cpuMs = BenchTiming::CpuMs() + BenchTiming::ChildrenCpuMs() - cpu;
    return figure;
}

void Print(const char* what, const BenchTiming::Figure& f, int photos)
{
    std::printf("  %-28s wall %8.0f ms  CPU %8.0f ms  (%5.1f ms CPU a photo)  load %s\n", what, f.wallMs,
                f.cpuMs, f.cpuMs / photos, BenchTiming::LoadAverage().constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s <work folder> <camera photos> [rounds]\n", qPrintable(args.value(0)));
        return 2;
    }
    const QString work = QDir(args[1]).absolutePath() + QLatin1Char('/');
    const int rounds = args.size() > 3 ? args[3].toInt() : 2;
    const QStringList photos = CameraPhotos(args[2]);
    if (photos.isEmpty())
        return 2;
    QDir(work).removeRecursively();
    UseBenchEnvironment(work + QStringLiteral("env"));
    InitGlobalSettings();
    g_appIni.AutoResize = kResizeMode;
    const int quality = JpegQuality(g_appIni.Quarry);

    CThumbnailPool& pool = CThumbnailPool::Instance();
    const int allWorkers = CThumbnailPool::DefaultWorkerCount();
    std::printf("%lld camera photos, down-size to 1280 x 960 at JPEG quality %d, %d workers, load %s\n",
                static_cast<long long>(photos.size()), quality, allWorkers,
                BenchTiming::LoadAverage().constData());

    int projectNumber = 0;
    const auto import = [&](int workers) {
        pool.SetWorkerCount(workers);
        const QString folder = CreateBenchProject(work + QStringLiteral("lib"), QStringLiteral("ベンチ"),
                                                  QStringLiteral("取込%1").arg(++projectNumber));
        CProjectStore store;
        if (folder.isEmpty() || !store.Open(folder, true, false))
            return false;
        const CPhotoImporter::Result result =
            CPhotoImporter::AddToProject(&store, photos, QStringLiteral("工種"), QString());
        store.Close();
        return result.imported == photos.size();
    };
    const QString vipsOut = work + QStringLiteral("vips/");
    const auto vipsThumbnails = [&] {
        QDir().mkpath(vipsOut);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("vipsthumbnail"),
                      QStringList{QStringLiteral("--size"), QStringLiteral("1280x960"), QStringLiteral("-o"),
                                  vipsOut + QStringLiteral("%s.jpg[Q=%1]").arg(quality)} +
                          photos);
        return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };
    const auto clear = [&] {
        QDir(work + QStringLiteral("lib")).removeRecursively();
        QDir(vipsOut).removeRecursively();
        ::sync();
    };

    for (int round = 0; round < rounds; ++round) {
        const bool programFirst = round % 2 == 0;
        BenchTiming::Figure one, all, vips;
        clear();
        if (programFirst) {
            one = Timed([&] { return import(1); });
            vips = Timed(vipsThumbnails);
        } else {
            vips = Timed(vipsThumbnails);
            one = Timed([&] { return import(1); });
        }
        all = Timed([&] { return import(allWorkers); });
        std::printf(" round %d (%s first)\n", round + 1, programFirst ? "import" : "vipsthumbnail");
        Print("import, one worker", one, int(photos.size()));
        Print("vipsthumbnail, one thread", vips, int(photos.size()));
        Print(qPrintable(QStringLiteral("import, %1 workers").arg(allWorkers)), all, int(photos.size()));
        std::printf("  one worker / vipsthumbnail: CPU %.2fx  wall %.2fx\n", one.cpuMs / vips.cpuMs,
                    one.wallMs / vips.wallMs);
        std::printf("  %d workers / one worker: wall %.2fx  CPU %.2fx\n", allWorkers, all.wallMs / one.wallMs,
                    all.cpuMs / one.cpuMs);
    }
    clear();
    QDir(work).removeRecursively();
    return 0;
}
