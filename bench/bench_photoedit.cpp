// Save-and-next of a colour correction over a folder of camera photos: per photo the dialog's load (full
// size and preview), three steps applied on the preview, their replay on the full-size picture and the
// JPEG save over a copy; against the floor of decoding and encoding the same photo with no correction,
// measured photo by photo in the same run.
//
//   bench_photoedit <folder>            every *.jpg of the folder (copies are written to a scratch folder)
//   bench_photoedit --make <folder> [n] first writes n (50) camera-sized 4000 x 3000 JPEG photos there,
//                                       each with a camera's Exif fields

#include "imagehelpers.h"
#include "photocorrection.h"
#include "photoeditrules.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <vector>

namespace {

constexpr int kQualityFactor = 30; // the settings record's usual JPEG factor

// The same seed gives the same pixels, so a folder made again holds the same pictures. The noise
// on top of the gradients keeps the JPEG from shrinking to the small size a smooth picture would
// have.
QImage CameraLike(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The xorshift below would stay at zero for good if it started there; a small seed added to
    // this constant keeps the state away from zero.
    quint32 noise = 2463534242u + quint32(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // The low four bits, 0 to 15, become -8 to 7. All three channels share the value, so
            // the noise changes brightness more than hue.
            const int n = int(noise & 15) - 8;
            // Red runs from 30 to 229 before noise, green from 40 to 219 and blue from 60 to 187.
            // The seed shifts the blue stripes: at the top left corner seed 0 gives 60 and seed 1
            // gives 97 / 2 + 60 = 108.
            row[x] = qRgb(std::clamp(x * 200 / width + 30 + n, 0, 255),
                          std::clamp(y * 180 / height + 40 + n, 0, 255),
                          std::clamp((x + y + seed * 97) % 256 / 2 + 60 + n, 0, 255));
        }
    }
    return image;
}

// The value below which the given share of the values lie.
double Quantile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    // Sorts the function's own copy; the caller's series stays in photo order.
    std::sort(values.begin(), values.end());
    // Takes the nearest rank and doesn't interpolate. With four values, share 0.5 gives 0.5 * 3 +
    // 0.5 = 2, the third smallest, and share 0.25 gives 1.25, cut to 1, the second. Shares 0 and 1
    // give the minimum and maximum.
    return values[size_t(share * double(values.size() - 1) + 0.5)];
}

double Median(const std::vector<double>& values)
{
    return Quantile(values, 0.5);
}

bool AddCameraExif(const QString& path, int seed)
{
    try {
        auto image = Exiv2::ImageFactory::open(path.toStdString());
        // Reads what the file already holds first, because writeMetadata writes back the whole set
        // kept in memory.
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        exif["Exif.Image.Make"] = "Site Camera Co.";
        exif["Exif.Image.Model"] = "SC-400";
        exif["Exif.Image.Orientation"] = uint16_t(1);
        // The day stays within 1 to 28 and the minute within 0 to 59, so every seed from 0 up
        // gives a valid date: seed 59 becomes 2024:05:04 09:59:00.
        const std::string date = QStringLiteral("2024:05:%1 09:%2:00")
                                     .arg(seed % 28 + 1, 2, 10, QLatin1Char('0'))
                                     .arg(seed % 60, 2, 10, QLatin1Char('0'))
                                     .toStdString();
        exif["Exif.Image.DateTime"] = date;
        exif["Exif.Photo.DateTimeOriginal"] = date;
        // Has to agree with the picture size main passes to CameraLike.
        exif["Exif.Photo.PixelXDimension"] = uint32_t(4000);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(3000);
        image->writeMetadata();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The first field of the file, the average over the last minute; 0 where the file can't be opened.
double LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0;
}

void PrintSpread(const char* what, const std::vector<double>& values, const char* unit)
{
    std::printf("%-44s median %6.2f%s  (min %.2f, quartiles %.2f .. %.2f, max %.2f)\n", what, Median(values),
                unit, Quantile(values, 0), Quantile(values, 0.25), Quantile(values, 0.75),
                Quantile(values, 1));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);        // pictures only: no display needed
    const KitKeepPictureBuffers keepBuffers; // as the dialog keeps them from photo to photo
    QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args.first() == QLatin1String("--make")) {
        const QString folder = QDir(args.at(1)).absolutePath() + QLatin1Char('/');
        const int count = args.size() >= 3 ? args.at(2).toInt() : 50;
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i) {
            const QString path = folder + QStringLiteral("P%1.JPG").arg(i + 1, 7, 10, QLatin1Char('0'));
            // The picture must be on disk before the Exif fields can be added, and the
            // short-circuit skips them when the save fails.
            if (KitSaveFile(path, KitBitmap(CameraLike(4000, 3000, i)), KitFormat::Jfif, 24, kQualityFactor) <
                    1 ||
                !AddCameraExif(path, i)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        std::printf("wrote %d photos to %s\n", count, qPrintable(folder));
        // Drops the option and the count, so the run goes on to measure the folder just written.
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
    const double loadBefore = LoadAverage();
    // The order is the order of the laps, and the subtraction at the end of the loop relies on it:
    // each stage takes off the one before. Stages is the array length, not a stage.
    enum Stage
    {
        Decode,
        Encode,
        Load,
        Steps,
        Replay,
        Save,
        Stages
    };
    std::vector<double> stageMs[Stages], floorMs, correctMs, ratios;
    for (const QString& name : names) {
        const QString photo = source.absoluteFilePath(name);
        const QString copy = scratch.path() + QLatin1Char('/') + name;
        // QFile::copy doesn't overwrite an existing file, so the old one has to go first.
        QFile::remove(copy);
        QFile::copy(photo, copy);

        QElapsedTimer timer;
        timer.start();
        // Records the time since the timer was last started, not the length of the stage; the
        // differences are taken once the photo is done.
        const auto lap = [&](Stage stage) { stageMs[stage].push_back(double(timer.nsecsElapsed()) / 1e6); };
        KitBitmap plain;
        KitFileInfo info;
        const bool loaded = KitLoadFile(copy, &plain, 24, &info) >= 1;
        lap(Decode);
        if (!loaded || SaveImageFile(copy, plain, info.format, 24, kQualityFactor) < 1) {
            std::fprintf(stderr, "floor failed on %s\n", qPrintable(name));
            return 1;
        }
        lap(Encode);
        // Lets go of the full-size picture before the correction loads its own.
        plain = KitBitmap();

        // The floor's save has replaced the copy with a re-encoded picture. A new copy lets the
        // correction start from the same bytes as the floor did, and the timer restarts only after
        // it, so the copying isn't counted.
        QFile::remove(copy);
        QFile::copy(photo, copy);
        timer.restart();
        CPhotoCorrection correction;
        KitBitmap rendered;
        // After a failure the remaining steps are skipped while the laps still run; the check
        // before the Save lap then ends the program, so no half-measured photo reaches the
        // figures.
        bool ok = correction.Load(copy) >= 1;
        lap(Load);
        ok = ok && correction.Apply(CorrectionStep::BrightnessContrast, 13, 12) &&
             correction.Apply(CorrectionStep::HueSaturation, 11, 13) &&
             correction.Apply(CorrectionStep::Auto, 0, 0);
        lap(Steps);
        // The steps so far were applied on the preview; this replays them on the full-size picture
        // that gets saved.
        ok = ok && correction.Render(&rendered) >= 1;
        lap(Replay);
        ok = ok && PhotoEditRules::SaveEdited(copy, rendered, correction.SourceInfo().format,
                                              correction.SourceInfo().bitsPerPixel, kQualityFactor) >= 1;
        if (!ok) {
            std::fprintf(stderr, "correction failed on %s\n", qPrintable(name));
            return 1;
        }
        lap(Save);
        // Stages were taken as times since the start: each stage's own time.
        for (int stage = Save; stage > Load; --stage)
            stageMs[stage].back() -= stageMs[stage - 1].back();
        // The loop above goes from last to first so that the value taken off is still a running
        // time: laps of 100, 130, 200 and 300 ms become 100, 30, 70 and 100. Load and Decode each
        // follow a timer start and stay as they are, so Encode is handled apart from the loop.
        stageMs[Encode].back() -= stageMs[Decode].back();
        floorMs.push_back(stageMs[Decode].back() + stageMs[Encode].back());
        correctMs.push_back(stageMs[Load].back() + stageMs[Steps].back() + stageMs[Replay].back() +
                            stageMs[Save].back());
        // Pairs both times of the same photo, so large and small pictures in one folder don't blur
        // the comparison.
        ratios.push_back(correctMs.back() / floorMs.back());
    }
    std::printf("photos: %zu (load average %.1f before, %.1f after)\n", floorMs.size(), loadBefore,
                LoadAverage());
    PrintSpread("decode + encode, no correction (ms):", floorMs, "");
    PrintSpread("load + 3 steps + full-size replay + save (ms):", correctMs, "");
    std::printf("  floor stages (median): decode %.0f ms, encode %.0f ms\n", Median(stageMs[Decode]),
                Median(stageMs[Encode]));
    std::printf("  correction stages (median): load %.0f ms, 3 steps %.0f ms, replay %.0f ms, save %.0f ms\n",
                Median(stageMs[Load]), Median(stageMs[Steps]), Median(stageMs[Replay]),
                Median(stageMs[Save]));
    PrintSpread("ratio photo by photo:", ratios, "");
    // The ratio of the two medians can differ from the median ratio printed above it. Floors of
    // 100, 200 and 400 ms with corrections of 500, 300 and 400 ms give a median ratio of 1.5, but
    // 400 / 200 = 2 here.
    const double floorMedian = Median(floorMs);
    std::printf("ratio (median): %.2f\n", floorMedian > 0 ? Median(correctMs) / floorMedian : 0.0);
    return 0;
}
