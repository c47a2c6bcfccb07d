// The delivery output run (not the dialog) on a project of camera photos in folders, split at 650 MB,
// timed beside its anchor in alternating order with the write-back flushed between runs:
//   cached   thumbnails in the folders' caches;   anchor `cp -a` of the project folder
//   uncached no thumbnail caches;                 anchor `cp -a` plus `VIPS_CONCURRENCY=1 vipsthumbnail`
//            of the same photos in as many processes as the program has thumbnail workers
// Before the timed rounds each side runs once untimed: the first big write after the set-up pays for the
// set-up's own memory and write-back, whichever side it is. Each timed run starts a few seconds after the
// previous runs' files were deleted: a virtual machine that hands freed memory back to its host (free page
// reporting) does so about two seconds after the free, and a run that started at once would take pages
// still in place while the other side paid for fresh ones. The median ratios of the rounds close each case.
//   bench_delivery_output <work folder> <camera photos> [photos (1000)] [folders (10)] [rounds (4)]
//                         [pause in seconds (5)]
// The camera photos (4000 x 3000 JPEGs with Exif, 3-5 MB) come from imaging_fixtures; the project repeats
// them. The work folder receives the project, the media and the copy; it is emptied first.

#include "benchproject.h"
#include "benchtiming.h"
#include "deliveryoutput.h"
#include "deliveryxmlfile.h"
#include "projectstore.h"
#include "qzimagelistfile.h"
#include "thumbnailpool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kCacheName = QStringLiteral("zorpmage.tmb");

struct Usage
{
    double cpuMs = 0;
    double kernelMs = 0;
};

Usage usageOf(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {ms(usage.ru_utime) + ms(usage.ru_stime), ms(usage.ru_stime)};
}

struct Figure
{
    double wallMs = 0;
    double cpuMs = 0;
    double kernelMs = 0;
};

// Times fn: wall, and the CPU and kernel time of this process and of its waited-for children.
template <typename Fn> Figure timed(Fn fn)
{
    ::sync();
    const Usage self = usageOf(RUSAGE_SELF);
    const Usage children = usageOf(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    if (!fn()) {
        std::fprintf(stderr, "run failed\n");
        std::exit(1);
    }
    ::sync(); // the write-back belongs to the run that caused it
    Figure figure;
    figure.wallMs = BenchTiming::Ms(timer);
    const Usage selfAfter = usageOf(RUSAGE_SELF);
    const Usage childrenAfter = usageOf(RUSAGE_CHILDREN);
    figure.cpuMs = selfAfter.cpuMs - self.cpuMs + childrenAfter.cpuMs - children.cpuMs;
    figure.kernelMs = selfAfter.kernelMs - self.kernelMs + childrenAfter.kernelMs - children.kernelMs;
    return figure;
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// vipsthumbnail of every photo into outFolder, in workers processes of one thread each.
bool vipsThumbnails(const QStringList& photos, const QString& outFolder, int workers)
{
    QDir().mkpath(outFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < workers; ++w) {
        QStringList arguments = {QStringLiteral("--size"), QStringLiteral("250x225"), QStringLiteral("-o"),
                                 outFolder + QStringLiteral("/%s_%1.jpg").arg(w)};
        for (qsizetype i = w; i < photos.size(); i += workers)
            arguments << photos.at(i);
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral("vipsthumbnail"), arguments);
        processes.push_back(std::move(process));
    }
    bool ok = true;
    for (auto& process : processes)
        ok = process->waitForFinished(-1) && process->exitCode() == 0 && ok;
    return ok;
}

void print(const char* what, const Figure& f)
{
    std::printf("  %-24s wall %8.0f ms  CPU %8.0f ms  kernel %7.0f ms  load %s\n", what, f.wallMs, f.cpuMs,
                f.kernelMs, BenchTiming::LoadAverage().constData());
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s <work folder> <camera photos> [photos] [folders] [rounds] [pause]\n",
                     qPrintable(args.value(0)));
        return 2;
    }
    const QString work = QDir(args[1]).absolutePath() + '/';
    const int photoCount = args.size() > 3 ? args[3].toInt() : 1000;
    const int folderCount = args.size() > 4 ? args[4].toInt() : 10;
    const int rounds = args.size() > 5 ? args[5].toInt() : 4;
    const int pauseSeconds = args.size() > 6 ? args[6].toInt() : 5;
    const QStringList pictures = CameraPhotos(args[2]);
    if (pictures.isEmpty())
        return 2;
    QDir(work).removeRecursively();
    const QString project = work + QStringLiteral("工事/");
    QDir().mkpath(project);

    // The project's folders of copies (untimed).
    CProjectStore store;
    store.m_info.ProjectName = QStringLiteral("工事");
    QStringList folders;
    for (int f = 0; f < folderCount; ++f)
        folders << project + QStringLiteral("工区%1/").arg(f + 1);
    QStringList photos;
    std::map<QString, QString> sourceOf;
    qint64 totalBytes = 0;
    QList<_PHOTODATA> records;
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
        const QString path = folder + photo.FileName;
        QFile::copy(pictures.at(i % pictures.size()), path);
        sourceOf[path] = pictures.at(i % pictures.size());
        totalBytes += QFileInfo(path).size();
        photos << path;
        records.append(photo);
    }
    store.ReplaceContent(std::move(records));
    // The caches hold what the list would have made; each distinct photo's thumbnail is made once.
    std::map<QString, QImage> thumbnails;
    for (const QString& picture : pictures)
        thumbnails[picture] = CDeliveryXmlFile::MakeThumbnail(picture);
    const auto writeCaches = [&] {
        for (const QString& folder : folders) {
            QZImageListFile cache;
            if (!cache.Open(folder + kCacheName, false, false))
                std::exit(1);
            for (const QString& name : QDir(folder).entryList({"P*.JPG"}, QDir::Files, QDir::Name)) {
                QZImageListFileInfo key;
                if (QZImageListFile::GetFileInfo(folder + name, &key))
                    cache.Add(-1, key, thumbnails.at(sourceOf.at(folder + name)));
            }
            cache.Close();
        }
    };
    const auto removeCaches = [&] {
        for (const QString& folder : folders)
            QFile::remove(folder + kCacheName);
    };

    const int workers = CThumbnailPool::Instance().WorkerCount();
    std::printf(
        "%d photos (%lld distinct camera photos) in %d folders, %.1f MB, %d thumbnail workers, load %s\n",
        photoCount, static_cast<long long>(pictures.size()), folderCount, totalBytes / 1048576.0, workers,
        BenchTiming::LoadAverage().constData());
    const QString out = work + QStringLiteral("out/");
    const QString copy = work + QStringLiteral("copy");
    const QString vipsOut = work + QStringLiteral("vips");
    const auto clear = [&] {
        QDir(out).removeRecursively();
        QDir(copy).removeRecursively();
        QDir(vipsOut).removeRecursively();
        ::sync();
        ::sleep(unsigned(pauseSeconds));
    };
    int mediumCount = 0;
    const auto output = [&] {
        QDir().mkpath(out);
        CDeliveryOutput delivery;
        CDeliveryOutput::Options options;
        options.outputFolder = out;
        options.addProjectName = false;
        options.capacity = CDeliveryOutput::CapacityOfMB(650);
        const CDeliveryOutput::Result result = delivery.Run(&store, folders, options, {}, {});
        if (result.status != CDeliveryOutput::Status::Done)
            std::fprintf(stderr, "output failed: %s\n", qPrintable(result.message));
        mediumCount = result.mediumCount;
        return result.status == CDeliveryOutput::Status::Done;
    };
    const auto copyAll = [&] { return run(QStringLiteral("cp"), {QStringLiteral("-a"), project, copy}); };
    const auto copyAndThumbnails = [&] { return copyAll() && vipsThumbnails(photos, vipsOut, workers); };

    writeCaches();
    clear();
    if (!output())
        return 1;
    clear();
    if (!copyAll())
        return 1;
    for (const bool cached : {true, false}) {
        if (cached)
            writeCaches();
        else
            removeCaches();
        std::printf("%s thumbnails:\n", cached ? "cached" : "uncached");
        std::vector<double> wallRatios, kernelRatios, cpuRatios;
        for (int round = 0; round < rounds; ++round) {
            const bool programFirst = round % 2 == 0;
            Figure program, anchor;
            clear();
            if (programFirst)
                program = timed(output);
            else
                anchor = cached ? timed(copyAll) : timed(copyAndThumbnails);
            clear();
            if (programFirst)
                anchor = cached ? timed(copyAll) : timed(copyAndThumbnails);
            else
                program = timed(output);
            std::printf(" round %d (%s first), %d media\n", round + 1, programFirst ? "output" : "anchor",
                        mediumCount);
            print("output", program);
            print(cached ? "cp -a" : "cp -a + vipsthumbnail", anchor);
            std::printf("  output / anchor: wall %.2fx  kernel %.2fx  CPU %.2fx\n",
                        program.wallMs / anchor.wallMs, program.kernelMs / anchor.kernelMs,
                        program.cpuMs / anchor.cpuMs);
            wallRatios.push_back(program.wallMs / anchor.wallMs);
            kernelRatios.push_back(program.kernelMs / anchor.kernelMs);
            cpuRatios.push_back(program.cpuMs / anchor.cpuMs);
        }
        std::printf(" median of %d rounds, output / anchor: wall %.2fx  kernel %.2fx  CPU %.2fx\n", rounds,
                    BenchTiming::Percentile(wallRatios, 0.5), BenchTiming::Percentile(kernelRatios, 0.5),
                    BenchTiming::Percentile(cpuRatios, 0.5));
    }
    clear();
    return 0;
}
