// Save-and-next of a colour correction over a folder of camera photos: per photo the dialog's load (full
// size and preview), three steps applied on the preview, their replay on the full-size picture and the
// JPEG save over a copy; against the floor of decoding and encoding the same photo with no correction.
//
//   bench_photoedit <folder>            every *.jpg of the folder (copies are written to a scratch folder)
//   bench_photoedit --make <folder> [n] first writes n (50) camera-sized 4000 x 3000 JPEG photos there

#include "imagehelpers.h"
#include "photocorrection.h"
#include "photoeditrules.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kQualityFactor = 30; // the settings record's usual JPEG factor

QImage CameraLike(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 noise = 2463534242u + quint32(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int n = int(noise & 15) - 8;
            row[x] = qRgb(std::clamp(x * 200 / width + 30 + n, 0, 255),
                          std::clamp(y * 180 / height + 40 + n, 0, 255),
                          std::clamp((x + y + seed * 97) % 256 / 2 + 60 + n, 0, 255));
        }
    }
    return image;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // pictures only: no display needed
    QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args.first() == QLatin1String("--make")) {
        const QString folder = QDir(args.at(1)).absolutePath() + QLatin1Char('/');
        const int count = args.size() >= 3 ? args.at(2).toInt() : 50;
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i) {
            const QString path = folder + QStringLiteral("P%1.JPG").arg(i + 1, 7, 10, QLatin1Char('0'));
            if (KitSaveFile(path, KitBitmap(CameraLike(4000, 3000, i)), KitFormat::Jfif, 24, kQualityFactor) <
                1) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        std::printf("wrote %d photos to %s\n", count, qPrintable(folder));
        args = {args.at(1)};
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_photoedit [--make] <folder> [n]\n");
        return 2;
    }
    const QDir source(args.first());
    const QStringList names =
        source.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::fprintf(stderr, "no JPEG photos in %s\n", qPrintable(source.absolutePath()));
        return 2;
    }
    QTemporaryDir scratch;
    std::vector<double> floorMs, correctMs;
    std::vector<double> decodeMs;
    std::vector<double> stageMs[3]; // time since the start after load, steps and replay
    for (const QString& name : names) {
        const QString photo = source.absoluteFilePath(name);
        const QString copy = scratch.path() + QLatin1Char('/') + name;
        QFile::remove(copy);
        QFile::copy(photo, copy);

        QElapsedTimer timer;
        timer.start();
        KitBitmap plain;
        KitFileInfo info;
        const bool loaded = KitLoadFile(copy, &plain, 24, &info) >= 1;
        decodeMs.push_back(timer.nsecsElapsed() / 1e6);
        if (!loaded || SaveImageFile(copy, plain, info.format, 24, kQualityFactor) < 1) {
            std::fprintf(stderr, "floor failed on %s\n", qPrintable(name));
            return 1;
        }
        floorMs.push_back(timer.nsecsElapsed() / 1e6);

        QFile::remove(copy);
        QFile::copy(photo, copy);
        timer.restart();
        CPhotoCorrection correction;
        KitBitmap rendered;
        bool ok = correction.Load(copy) >= 1;
        stageMs[0].push_back(timer.nsecsElapsed() / 1e6);
        ok = ok && correction.Apply(CorrectionStep::BrightnessContrast, 13, 12) &&
             correction.Apply(CorrectionStep::HueSaturation, 11, 13) &&
             correction.Apply(CorrectionStep::Auto, 0, 0);
        stageMs[1].push_back(timer.nsecsElapsed() / 1e6);
        ok = ok && correction.Render(&rendered) >= 1;
        stageMs[2].push_back(timer.nsecsElapsed() / 1e6);
        ok = ok && PhotoEditRules::SaveEdited(copy, rendered, correction.SourceInfo().format,
                                              correction.SourceInfo().bitsPerPixel, kQualityFactor) >= 1;
        if (!ok) {
            std::fprintf(stderr, "correction failed on %s\n", qPrintable(name));
            return 1;
        }
        correctMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double floorMedian = Median(floorMs), correctMedian = Median(correctMs);
    double floorSum = 0, correctSum = 0;
    for (double v : floorMs)
        floorSum += v;
    for (double v : correctMs)
        correctSum += v;
    std::printf("photos: %zu\n", floorMs.size());
    std::printf("decode + encode, no correction: median %.0f ms, mean %.0f ms per photo\n", floorMedian,
                floorSum / floorMs.size());
    std::printf("load + 3 steps + full-size replay + save: median %.0f ms, mean %.0f ms per photo\n",
                correctMedian, correctSum / correctMs.size());
    std::printf("  decode (median) %.0f ms, encode %.0f ms\n", Median(decodeMs),
                floorMedian - Median(decodeMs));
    const double load = Median(stageMs[0]), steps = Median(stageMs[1]), replay = Median(stageMs[2]);
    std::printf("  stages (median): load %.0f ms, 3 steps %.0f ms, replay %.0f ms, save %.0f ms\n", load,
                steps - load, replay - steps, correctMedian - replay);
    std::printf("ratio (median): %.2f\n", floorMedian > 0 ? correctMedian / floorMedian : 0.0);
    return 0;
}
