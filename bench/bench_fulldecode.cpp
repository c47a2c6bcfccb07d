// Full-size decodes of every JPEG of a folder in one process, beside djpeg of the same files; rounds
// alternate which goes first. Prints wall and CPU time of each and the machine's load.
//   bench_fulldecode <folder> [count=50] [rounds=3] [jpeg|turn|png|tiff]
// turn: each decode is followed by a quarter turn (the turned copy), djpeg still the anchor.
// png, tiff: the photos are first written as PNG or TIFF (untimed, into <folder>/fulldecode-png|tiff/) and
// decoded beside `VIPS_CONCURRENCY=1 vips avg` of the same files, which decodes every row once.
// Camera-like photos: imaging_fixtures <folder> 50

#include "benchtiming.h"
#include "imaging/imaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

namespace {

using BenchTiming::Figure;

Figure decodeAll(const QStringList& files, bool turn, qint64* checksum)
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
        if (turn && KitRotateBitmap(&bitmap, 9000, KitRotate::Resize, 0) < 1) {
            std::fprintf(stderr, "cannot turn %s\n", qPrintable(path));
        }
        *checksum += bitmap.Image().width() + (bitmap.Image().pixel(0, 0) & 0xFF);
    }
    return {BenchTiming::Ms(timer), BenchTiming::CpuMs() - cpu};
}

// The anchor: djpeg of each JPEG, or vips (one thread) averaging each PNG or TIFF.
Figure anchorAll(const QStringList& files, bool vips)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = BenchTiming::ChildrenCpuMs();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    for (const QString& path : files) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        if (vips)
            process.start(QStringLiteral("vips"), {QStringLiteral("avg"), path});
        else
            process.start(QStringLiteral("djpeg"),
                          {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), path});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            std::fprintf(stderr, "the anchor failed on %s\n", qPrintable(path));
    }
    return {BenchTiming::Ms(timer), BenchTiming::ChildrenCpuMs() - cpu};
}

// The photos written as PNG or TIFF into a folder beside them, once.
QStringList writtenAs(const QStringList& photos, const QDir& folder, const QByteArray& format)
{
    const QString target = folder.filePath(QStringLiteral("fulldecode-") + QString::fromLatin1(format));
    QDir().mkpath(target);
    QStringList files;
    for (const QString& photo : photos) {
        const QString path = target + QLatin1Char('/') + QFileInfo(photo).completeBaseName() +
                             QLatin1Char('.') + QString::fromLatin1(format);
        KitBitmap bitmap;
        if (!QFileInfo::exists(path) &&
            (KitLoadFile(photo, &bitmap) < 1 || !QImageWriter(path, format).write(bitmap.Image()))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            continue;
        }
        files << path;
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_fulldecode <folder> [count=50] [rounds=3] [jpeg|turn|png|tiff]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : 50;
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    const QByteArray mode = argc > 4 ? QByteArray(argv[4]) : QByteArray("jpeg");
    if (mode != "jpeg" && mode != "turn" && mode != "png" && mode != "tiff") {
        std::fprintf(stderr, "unknown case %s\n", mode.constData());
        return 2;
    }
    const bool turn = mode == "turn";
    const bool vips = mode == "png" || mode == "tiff";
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
    if (vips)
        files = writtenAs(files, folder, mode);
    std::printf("%lld photos, %d rounds, %s, load %s\n", static_cast<long long>(files.size()), rounds,
                mode.constData(), BenchTiming::LoadAverage().constData());
    qint64 checksum = 0;
    std::vector<double> wallRatios, cpuRatios;
    for (int round = 0; round < rounds; ++round) {
        Figure program, anchor;
        if (round % 2 == 0) {
            program = decodeAll(files, turn, &checksum);
            anchor = anchorAll(files, vips);
        } else {
            anchor = anchorAll(files, vips);
            program = decodeAll(files, turn, &checksum);
        }
        wallRatios.push_back(program.wallMs / anchor.wallMs);
        cpuRatios.push_back(program.cpuMs / anchor.cpuMs);
        std::printf("round %d (%s first): decode %.0f ms wall %.0f ms CPU (%.1f ms a photo); %s %.0f ms wall "
                    "%.0f ms CPU; ratio wall %.2fx CPU %.2fx; load %s\n",
                    round + 1, round % 2 == 0 ? "decode" : "anchor", program.wallMs, program.cpuMs,
                    program.cpuMs / files.size(), vips ? "vips avg" : "djpeg", anchor.wallMs, anchor.cpuMs,
                    wallRatios.back(), cpuRatios.back(), BenchTiming::LoadAverage().constData());
    }
    std::printf("median ratio: wall %.2fx CPU %.2fx (checksum %lld)\n",
                BenchTiming::Percentile(wallRatios, 0.5), BenchTiming::Percentile(cpuRatios, 0.5),
                static_cast<long long>(checksum));
    return 0;
}
