// Full-size decodes of every JPEG of a folder in one process, beside djpeg of the same files; rounds
// alternate which goes first. Prints wall and CPU time of each and the machine's load.
//   bench_fulldecode <folder> [count=50] [rounds=3]
// Camera-like photos: imaging_fixtures <folder> 50

#include "benchtiming.h"
#include "imaging/imaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>

namespace {

using BenchTiming::Figure;

Figure decodeAll(const QStringList& files, qint64* checksum)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = BenchTiming::CpuMs();
    for (const QString& path : files) {
        KitBitmap bitmap;
        if (KitLoadFile(path, &bitmap) < 1) {
            std::fprintf(stderr, "cannot decode %s\n", qPrintable(path));
            continue;
        }
        *checksum += bitmap.Image().width() + (bitmap.Image().pixel(0, 0) & 0xFF);
    }
    return {BenchTiming::Ms(timer), BenchTiming::CpuMs() - cpu};
}

Figure djpegAll(const QStringList& files)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = BenchTiming::ChildrenCpuMs();
    for (const QString& path : files) {
        if (QProcess::execute(QStringLiteral("djpeg"),
                              {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), path}) != 0) {
            std::fprintf(stderr, "djpeg failed on %s\n", qPrintable(path));
        }
    }
    return {BenchTiming::Ms(timer), BenchTiming::ChildrenCpuMs() - cpu};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_fulldecode <folder> [count=50] [rounds=3]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : 50;
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    QStringList files;
    for (const QString& name :
         folder.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files, QDir::Name)) {
        if (files.size() < count)
            files << folder.filePath(name);
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "no JPEG in %s\n", argv[1]);
        return 1;
    }
    std::printf("%lld photos, %d rounds\n", static_cast<long long>(files.size()), rounds);
    qint64 checksum = 0;
    std::vector<double> wallRatios, cpuRatios;
    for (int round = 0; round < rounds; ++round) {
        Figure program, anchor;
        if (round % 2 == 0) {
            program = decodeAll(files, &checksum);
            anchor = djpegAll(files);
        } else {
            anchor = djpegAll(files);
            program = decodeAll(files, &checksum);
        }
        wallRatios.push_back(program.wallMs / anchor.wallMs);
        cpuRatios.push_back(program.cpuMs / anchor.cpuMs);
        std::printf(
            "round %d (%s first): decode %.0f ms wall %.0f ms CPU (%.1f ms a photo); djpeg %.0f ms wall "
            "%.0f ms CPU; ratio wall %.2fx CPU %.2fx; load %s\n",
            round + 1, round % 2 == 0 ? "decode" : "djpeg", program.wallMs, program.cpuMs,
            program.cpuMs / files.size(), anchor.wallMs, anchor.cpuMs, wallRatios.back(), cpuRatios.back(),
            BenchTiming::LoadAverage().constData());
    }
    std::printf("median ratio: wall %.2fx CPU %.2fx (checksum %lld)\n",
                BenchTiming::Percentile(wallRatios, 0.5), BenchTiming::Percentile(cpuRatios, 0.5),
                static_cast<long long>(checksum));
    return 0;
}
