// The photo-editing core: each correction kind, the step history and its replay at full size, saving
// over a camera photo, and the resize and save-target rules.

#include "apppaths.h"
#include "imagefixtures.h"
#include "imagehelpers.h"
#include "numbers.h"
#include "photocorrection.h"
#include "photoeditrules.h"
#include "sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Averages over one picture that turn a visual effect into a number, so a correction can be tested
// as a rise or fall between two of these.
struct Stats
{
    double mean = 0;   // of all channels
    double spread = 0; // standard deviation of the grey value
    double chroma = 0; // mean of max - min channel
    double red = 0, green = 0, blue = 0;
};

// Sums over every pixel, then divides by the pixel count. The picture must not be empty, since the
// count is the divisor. The grey used here is the plain average of the three channels, not the
// weighted grey of qGray.
Stats MeasureImage(const QImage& source)
{
    // The loop reads each row as 32-bit QRgb values, so any other format has to be converted
    // first.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    Stats s;
    double sumGrey = 0, sumGrey2 = 0;
    const double n = double(image.width()) * image.height();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            const double grey = (r + g + b) / 3.0;
            sumGrey += grey;
            sumGrey2 += grey * grey;
            s.chroma += std::max({r, g, b}) - std::min({r, g, b});
            s.red += r;
            s.green += g;
            s.blue += b;
        }
    }
    s.mean = sumGrey / n;
    // The spread is the mean of the squares minus the square of the mean. On an evenly filled
    // picture the two are equal and rounding can leave a tiny negative difference, which would
    // make the square root NaN.
    s.spread = std::sqrt(std::max(0.0, sumGrey2 / n - s.mean * s.mean));
    s.chroma /= n;
    s.red /= n;
    s.green /= n;
    s.blue /= n;
    return s;
}

// Mid-tone colours with room to move both ways.
QImage Muted(int width, int height)
{
    // At 120 x 90 red runs from 90 to 149, green from 110 to 149 and blue from 140 down to 111, so
    // a moderate correction does not hit 0 or 255 and blur the measured change.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(90 + x * 60 / width, 110 + y * 40 / height, 140 - x * 30 / width));
    return image;
}

// Every channel through its whole range, saturated colours included (the colour matrices clamp them).
QImage Vivid(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 7) % 256, (y * 5 + x) % 256, (x * y / 3) % 256);
    }
    return image;
}

// The same picture with its transparency changing across it.
QImage Translucent(int width, int height)
{
    // Alpha is written in the plain ARGB format, where colour and alpha are independent. The
    // premultiplied conversion comes last because it scales each colour by its alpha; writing
    // alpha after it could leave colours larger than their alpha.
    QImage image = Vivid(width, height).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), (x + 2 * y) % 256);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The name is simply appended, so the folder must end with a separator. PNG is lossless, which
// lets the tests compare loaded pixels with the picture in memory. The check is an EXPECT because
// an ASSERT cannot be used in a function that returns a value.
QString WritePng(const QString& folder, const QString& name, const QImage& image)
{
    const QString path = folder + name;
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// Each row applies one step to a fresh copy of its picture and compares one measure before and
// after. Slider position 10 is neutral for both paired corrections, so a row moves one value and
// leaves the other at 10.
TEST(PhotoCorrection, EachKindMovesItsMeasureTheExpectedWay)
{
    enum Property
    {
        Mean,
        Spread,
        Chroma,
        // Red divided by the sum of the three channels. The red picture starts at 200 / 310, about
        // 0.645, so a hue row passes only when the result is below about 0.613.
        RedShare
    };
    const struct
    {
        int kind, p1, p2;
        Property measure;
        int direction;    // +1 up, -1 down, 0 unchanged (pixels equal)
        bool red = false; // on a red picture instead of the muted one
    } cases[] = {
        {CorrectionStep::BrightnessContrast, 15, 10, Mean, +1},
        {CorrectionStep::BrightnessContrast, 4, 10, Mean, -1},
        {CorrectionStep::BrightnessContrast, 10, 16, Spread, +1},
        {CorrectionStep::BrightnessContrast, 10, 3, Spread, -1},
        {CorrectionStep::BrightnessContrast, 10, 10, Mean, 0},
        {CorrectionStep::HueSaturation, 10, 16, Chroma, +1},
        {CorrectionStep::HueSaturation, 10, 2, Chroma, -1},
        {CorrectionStep::HueSaturation, 15, 10, RedShare, -1, true}, // a quarter turn takes red away
        {CorrectionStep::HueSaturation, 5, 10, RedShare, -1, true},
        {CorrectionStep::HueSaturation, 10, 10, Chroma, 0},
        {CorrectionStep::Auto, 0, 0, Spread, +1},
    };
    const QImage muted = Muted(120, 90);
    QImage red(120, 90, QImage::Format_RGB32);
    red.fill(qRgb(200, 60, 50));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " p1 " << c.p1 << " p2 " << c.p2);
        const QImage& source = c.red ? red : muted;
        const Stats before = MeasureImage(source);
        KitBitmap bitmap(source);
        CorrectionStep step;
        step.kind = c.kind;
        step.value1 = float(c.p1);
        step.value2 = float(c.p2);
        ASSERT_GE(CPhotoCorrection::ApplyStep(&bitmap, step, true), 1);
        // A neutral step is held to pixel equality, because an unchanged average could hide pixels
        // that moved in opposite directions.
        if (c.direction == 0) {
            EXPECT_EQ(bitmap.Image().convertToFormat(QImage::Format_RGB32), source);
            continue;
        }
        const Stats after = MeasureImage(bitmap.Image());
        const auto value = [&](const Stats& s) {
            switch (c.measure) {
            case Mean:
                return s.mean;
            case Spread:
                return s.spread;
            case Chroma:
                return s.chroma;
            default:
                return s.red / (s.red + s.green + s.blue);
            }
        };
        // The change has to exceed five percent, so rounding in a correction that does almost
        // nothing cannot pass as an effect.
        if (c.direction > 0)
            EXPECT_GT(value(after), value(before) * 1.05);
        else
            EXPECT_LT(value(after), value(before) * 0.95);
    }
}

TEST(PhotoCorrection, NoiseRemovalClearsSpecklesAndPicksItsWindowBySize)
{
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(qRgb(120, 120, 120));
    // The x positions repeat after 200 steps and the y positions after 150, so the pairs repeat
    // only after 600: this sets 600 different pixels, 2 percent of the picture, alternately black
    // and white. With specks this sparse the median of a window is the grey around them.
    for (int i = 0; i < 600; ++i)
        image.setPixel((i * 37) % 200, (i * 53) % 150, i % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    KitBitmap bitmap(image);
    CorrectionStep step;
    step.kind = CorrectionStep::NoiseRemoval;
    step.value1 = 1;
    ASSERT_GE(CPhotoCorrection::ApplyStep(&bitmap, step, true), 1);
    int speckles = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            speckles += qGray(bitmap.Image().pixel(x, y)) != 120 ? 1 : 0;
    EXPECT_EQ(speckles, 0);

    // The window grows with the strength value and with the picture, and turning the picture on
    // its side does not shrink it. Pixel count alone does not decide it: at strength 1 the 1800 x
    // 100 strip gets 5, while 1200 x 900, with six times as many pixels, gets 4.
    const struct
    {
        int p1, width, height, window;
    } windows[] = {{0, 3000, 2000, 4}, {1, 3000, 2000, 6}, {2, 2000, 3000, 8}, {1, 1800, 100, 5},
                   {2, 1800, 100, 7},  {1, 1200, 900, 4},  {2, 600, 450, 4},   {0, 600, 400, 2}};
    for (const auto& w : windows)
        EXPECT_EQ(CPhotoCorrection::NoiseWindow(w.p1, w.width, w.height), w.window)
            << w.p1 << " " << w.width << "x" << w.height;
}

// The test framework builds a new fixture object for each test, so each one gets its own folder
// and can overwrite files without affecting the others.
class PhotoCorrectionFile : public testing::Test
{
protected:
    QString folder = TestSandbox::NewFolder(QStringLiteral("correct"));
};

// Every step the preview shows is in the saved picture: at preview size the replay gives the same pixels.
TEST_F(PhotoCorrectionFile, ElevenStepsSavedEqualElevenStepsPreviewedAndAllUndo)
{
    // A translucent picture too: its replay runs a pass per step, as the preview does.
    const struct
    {
        const char* name;
        QImage picture;
    } pictures[] = {{"small.png", Muted(300, 200)}, {"translucent.png", Translucent(300, 200)}};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const QString path = WritePng(folder, QString::fromLatin1(picture.name), picture.picture);
        CPhotoCorrection correction;
        ASSERT_GE(correction.Load(path), 1);
        // Each row is kind, value1, value2. The kinds are mixed and repeated so that a lost,
        // doubled or reordered step changes the final pixels.
        const int kinds[][3] = {{4, 12, 11}, {5, 11, 12}, {2, 0, 0},   {4, 9, 10}, {3, 0, 0}, {5, 9, 9},
                                {4, 11, 9},  {5, 12, 10}, {4, 10, 12}, {2, 0, 0},  {4, 8, 11}};
        for (const auto& k : kinds)
            ASSERT_TRUE(correction.Apply(k[0], k[1], k[2]));
        ASSERT_EQ(correction.StepCount(), 11);
        KitBitmap saved;
        ASSERT_GE(correction.Render(&saved), 1);
        // QImage equality also compares the pixel format, so both sides are brought to one format
        // and only the pixels decide. At 300 x 200 the preview is not reduced, which is what makes
        // an exact comparison possible.
        EXPECT_EQ(saved.Image().convertToFormat(QImage::Format_ARGB32),
                  correction.CurrentPreview().Image().convertToFormat(QImage::Format_ARGB32));

        // Undo reaches back past the kept preview images to the original.
        for (int i = 0; i < 11; ++i)
            ASSERT_TRUE(correction.Undo());
        // The twelfth call finds no step left. It must report false and leave the original
        // showing.
        EXPECT_FALSE(correction.Undo());
        EXPECT_EQ(correction.CurrentPreview().Image(), correction.OriginalPreview().Image());
    }
}

// The replay runs neighbouring colour steps as one pass in bands of rows; on an opaque picture that
// gives exactly the pixels of each correction run on its own, one after the other.
TEST_F(PhotoCorrectionFile, ReplayInOnePassEqualsEachCorrectionOnItsOwn)
{
    const QImage picture = Vivid(1100, 830); // large enough to be shared out in bands
    const QString path = WritePng(folder, QStringLiteral("vivid.png"), picture);
    // Maps a slider position from 0 to 20 onto the range of the toolkit call. On -800 to 800,
    // position 10 gives 0 and 15 gives 400; on -180 to 180, position 15 gives 90 degrees.
    const auto slider = [](int lo, int hi, int p) { return MapRange(0, 20, lo, hi, p); };
    // The reference result: each correction is a separate toolkit call on the whole bitmap.
    // Brightness runs before contrast and hue before saturation. The order matters because values
    // clamped by the first call cannot be recovered by the second.
    const auto oneByOne = [&](KitBitmap* bitmap, const int step[3]) {
        switch (step[0]) {
        case CorrectionStep::BrightnessContrast:
            return KitChangeBrightness(bitmap, slider(-800, 800, step[1])) >= 1 &&
                   KitChangeContrast(bitmap, slider(-800, 800, step[2])) >= 1;
        case CorrectionStep::HueSaturation:
            return KitChangeHue(bitmap, slider(-180, 180, step[1])) >= 1 &&
                   KitChangeSaturation(bitmap, slider(-800, 800, step[2])) >= 1;
        case CorrectionStep::Auto:
            return KitAutoColorLevel(bitmap) >= 1;
        case CorrectionStep::NoiseRemoval:
            // The window is taken from the bitmap as it stands at this point in the chain, after
            // the steps before it.
            return KitMedianFilter(bitmap, CPhotoCorrection::NoiseWindow(step[1], bitmap->Width(),
                                                                         bitmap->Height())) >= 1;
        default:
            // Only the rotation rows get here. 9000 is a quarter turn in hundredths of a degree,
            // and Resize lets width and height change places.
            return KitRotateBitmap(bitmap, 9000, KitRotate::Resize, 0) >= 1;
        }
    };
    constexpr int kRotate = CorrectionStep::RotateRight;
    // The orders are chosen where merging steps could go wrong. Automatic levels depend on the
    // pixel values left by earlier steps, so they cannot be worked out from the starting picture.
    // Noise removal reads neighbouring pixels and a turn moves them, so neither fits into a pass
    // that treats each pixel alone.
    const struct
    {
        const char* name;
        std::vector<std::array<int, 3>> steps;
    } cases[] = {
        {"levels counted after the steps before", {{4, 13, 12}, {5, 11, 13}, {2, 0, 0}}},
        {"levels first and between", {{2, 0, 0}, {4, 8, 15}, {5, 3, 18}, {2, 0, 0}, {4, 12, 9}}},
        {"tables before, between and after matrices",
         {{4, 16, 6}, {5, 20, 2}, {4, 3, 17}, {5, 1, 19}, {4, 14, 12}}},
        {"steps that leave pixels alone", {{4, 10, 10}, {5, 10, 10}, {2, 0, 0}}},
        {"noise removal and a turn between",
         {{4, 14, 11}, {3, 1, 0}, {5, 12, 8}, {kRotate, 0, 0}, {2, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPhotoCorrection correction;
        ASSERT_GE(correction.Load(path), 1);
        KitBitmap expected(picture);
        // Both chains advance together: the step is recorded in the history and at once carried
        // out on the reference bitmap. A turn has its own entry point instead of going through
        // Apply.
        for (const auto& step : c.steps) {
            if (step[0] == kRotate)
                ASSERT_TRUE(correction.Rotate(true));
            else
                ASSERT_TRUE(correction.Apply(step[0], step[1], step[2]));
            ASSERT_TRUE(oneByOne(&expected, step.data()));
        }
        KitBitmap saved;
        ASSERT_GE(correction.Render(&saved), 1);
        // The rendered picture is deliberately not converted. Since equality includes the format,
        // this also requires an opaque photo to come out as RGB32.
        EXPECT_EQ(saved.Image(), expected.Image().convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(correction.FullImage().Image(), picture); // replayed on a copy
    }
}

TEST_F(PhotoCorrectionFile, UndoResetAndReapplyFollowTheSteps)
{
    const QString path = WritePng(folder, QStringLiteral("p.png"), Muted(300, 200));
    CPhotoCorrection correction;
    ASSERT_GE(correction.Load(path), 1);
    ASSERT_TRUE(correction.Apply(CorrectionStep::BrightnessContrast, 15, 10));
    // Kept for an exact comparison after the two later steps have been undone.
    const QImage afterFirst = correction.CurrentPreview().Image();
    ASSERT_TRUE(correction.Apply(CorrectionStep::HueSaturation, 10, 15));
    ASSERT_TRUE(correction.ApplyCrop(QRect(10, 10, 100, 50)));
    EXPECT_EQ(correction.CurrentPreview().Width(), 100);

    // The first undo takes back the crop and the second the saturation change, which leaves the
    // brightness step in place.
    ASSERT_TRUE(correction.Undo());
    ASSERT_TRUE(correction.Undo());
    EXPECT_EQ(correction.CurrentPreview().Image(), afterFirst);

    correction.Reset();
    EXPECT_EQ(correction.StepCount(), 0);
    EXPECT_EQ(correction.CurrentPreview().Image(), correction.OriginalPreview().Image());

    // Re-applying another photo's steps leaves crops out and keeps the order.
    std::vector<CorrectionStep> previous(3);
    previous[0].kind = CorrectionStep::BrightnessContrast;
    previous[0].value1 = 15;
    previous[0].value2 = 10;
    previous[1].kind = CorrectionStep::Crop;
    // Both rectangles are filled in, so the step is a valid crop and is left out because of its
    // kind, not because it is empty.
    previous[1].previewCrop = previous[1].crop = QRect(0, 0, 5, 5);
    previous[2].kind = CorrectionStep::RotateRight;
    // The return value counts the steps taken over: three are offered, and the crop is dropped.
    EXPECT_EQ(correction.Reapply(previous), 2);
    ASSERT_EQ(correction.StepCount(), 2);
    EXPECT_EQ(correction.Steps()[1].kind, CorrectionStep::RotateRight);
    // Turning the 300 x 200 picture makes it 200 wide. Had the 5 x 5 crop been replayed before the
    // turn, the width would be 5.
    EXPECT_EQ(correction.CurrentPreview().Width(), 200);
}

TEST_F(PhotoCorrectionFile, RotationBuildsOnTheNewestStepAndSavesTurnedAndCroppedAtFullSize)
{
    // 1200 x 900 shows as a 600 x 450 preview; left half dark.
    const QString path = WritePng(folder, QStringLiteral("big.png"), Fixtures::TwoTone(1200, 900));
    CPhotoCorrection correction;
    ASSERT_GE(correction.Load(path), 1);
    EXPECT_EQ(correction.OriginalPreview().Width(), 600);

    correction.Preview(CorrectionStep::BrightnessContrast, 20, 10); // shown, never applied
    ASSERT_TRUE(correction.Rotate(true));
    EXPECT_EQ(correction.StepCount(), 1);
    // A turn to the right brings pixel (x, y) from (y, height - 1 - x) of the original. With a
    // preview height of 450, (300, 10) comes from (10, 149). Equal values show that the turn
    // started from the last applied step and not from the brightened preview.
    EXPECT_EQ(correction.CurrentPreview().Image().pixel(300, 10),
              correction.OriginalPreview().Image().pixel(10, 449 - 300)); // no brightening in it

    // The upper half of the turned preview (the dark half of the photo) cropped.
    ASSERT_TRUE(correction.ApplyCrop(QRect(0, 0, 450, 300)));
    // The rectangle was given in preview pixels, but the step also stores it at full size. The
    // preview is half scale, so 450 x 300 becomes 900 x 600.
    EXPECT_EQ(correction.Steps().back().crop, QRect(0, 0, 900, 600));

    KitBitmap saved;
    int progressed = 0;
    ASSERT_GE(correction.Render(&saved, [&](int) { ++progressed; }), 1);
    // The callback runs once for each replayed step, here the turn and the crop.
    EXPECT_EQ(progressed, 2);
    EXPECT_EQ(saved.Width(), 900);
    EXPECT_EQ(saved.Height(), 600);
    // The centre of the result traces back to (300, 449) in the full-size photo. That is left of
    // the middle at 600, so it must be dark.
    EXPECT_LT(qGray(saved.Image().pixel(450, 300)), 80);
    // Rendering replays on a copy: a second save gives the same picture.
    KitBitmap again;
    ASSERT_GE(correction.Render(&again), 1);
    EXPECT_EQ(again.Image(), saved.Image());
    EXPECT_EQ(correction.FullImage().Width(), 1200);
}

TEST_F(PhotoCorrectionFile, OverwritingACameraPhotoKeepsItsShootingDate)
{
    const QString path = folder + QStringLiteral("camera.jpg");
    ASSERT_TRUE(Fixtures::PhotoLike(800, 600).save(path, "JPEG", 90));
    // The tags go in after the picture is saved, because saving writes a new file and would drop
    // them.
    Fixtures::WriteExif(
        path, {{"Exif.Photo.DateTimeOriginal", "2024:05:06 07:08:09"}, {"Exif.Image.Model", "Site camera"}});
    CPhotoCorrection correction;
    ASSERT_GE(correction.Load(path), 1);
    ASSERT_TRUE(correction.Apply(CorrectionStep::BrightnessContrast, 14, 12));
    KitBitmap saved;
    ASSERT_GE(correction.Render(&saved), 1);
    // The photo is written over its own file, in the format and depth noted when it was loaded.
    // The edited bitmap holds only pixels, so the date can survive only if the save carries the
    // metadata across.
    ASSERT_GE(PhotoEditRules::SaveEdited(path, saved, correction.SourceInfo().format,
                                         correction.SourceInfo().bitsPerPixel, 30),
              1);
    QByteArray date;
    ASSERT_GT(KitReadComment(path, KitComment::DateTimeOriginal, &date), 0);
    // The date text is 19 characters long. An Exif string may be followed by a closing zero byte,
    // so only the text itself is compared.
    EXPECT_EQ(date.left(19), QByteArray("2024:05:06 07:08:09"));
    KitFileInfo info;
    ASSERT_GE(KitGetFileInfo(path, &info), 1);
    EXPECT_EQ(info.format, KitFormat::Exif);
    EXPECT_EQ(info.width, 800);
}

TEST_F(PhotoCorrectionFile, APalettePictureIsEditedInColourAndSavedBackWithItsPalette)
{
    QImage palette = Fixtures::TwoTone(120, 80).convertToFormat(QImage::Format_Indexed8);
    const QString path = folder + QStringLiteral("plan.gif");
    ASSERT_GE(KitSaveFile(path, KitBitmap(palette), KitFormat::Gif, 8, 30), 1);
    CPhotoCorrection correction;
    ASSERT_GE(correction.Load(path), 1);
    EXPECT_EQ(correction.SourceInfo().bitsPerPixel, 8);
    // A palette holds a fixed set of colours, while a hue change produces new ones. The picture is
    // therefore edited at 24 bits, and SourceInfo still remembers the 8 bits of the file.
    EXPECT_EQ(correction.FullImage().BitsPerPixel(), 24);
    ASSERT_TRUE(correction.Apply(CorrectionStep::HueSaturation, 14, 10));
    KitBitmap saved;
    ASSERT_GE(correction.Render(&saved), 1);
    // Passing 8 bits asks for the 24-bit result to be reduced to a palette again, as GIF requires.
    ASSERT_GE(PhotoEditRules::SaveEdited(path, saved, correction.SourceInfo().format, 8, 30), 1);
    KitFileInfo info;
    ASSERT_GE(KitGetFileInfo(path, &info), 1);
    EXPECT_EQ(info.format, KitFormat::Gif);
    EXPECT_EQ(info.bitsPerPixel, 8);
}

TEST_F(PhotoCorrectionFile, AnUnreadablePhotoLoadsNothing)
{
    const QString path = folder + QStringLiteral("broken.jpg");
    // The bytes start like a JPEG but no picture follows, so the file looks right by name and
    // signature and fails only when it is decoded. The length is given explicitly and includes the
    // closing zero of the literal.
    ASSERT_TRUE(Fixtures::WriteAll(path, QByteArray("\xFF\xD8\xFF\xE0 not really", 16)));
    CPhotoCorrection correction;
    EXPECT_LT(correction.Load(path), 1);
    EXPECT_TRUE(correction.OriginalPreview().IsNull());
    // After a failed load the object stays usable: a correction is refused with false because
    // there is no picture to work on.
    EXPECT_FALSE(correction.Apply(CorrectionStep::Auto, 0, 0));
}

TEST(PhotoEditRules, TypedSizesAndTheAspectLock)
{
    // Both limits are inclusive and apply to each side separately: 10 and 8000 pass, while 9 and
    // 8001 do not. One bad side is enough to refuse the size.
    const struct
    {
        int width, height;
        PhotoEditRules::SizeCheck check;
    } sizes[] = {{9, 600, PhotoEditRules::SizeTooSmall},
                 {800, 0, PhotoEditRules::SizeTooSmall},
                 {8001, 600, PhotoEditRules::SizeTooLarge},
                 {10, 8000, PhotoEditRules::SizeOk},
                 {800, 600, PhotoEditRules::SizeOk}};
    for (const auto& s : sizes)
        EXPECT_EQ(PhotoEditRules::CheckTypedSize(s.width, s.height), s.check) << s.width << "x" << s.height;

    // The locked side is the typed side scaled by the photo's proportions and rounded. For the
    // 4000 x 3 strip a typed width of 100 gives 100 * 3 / 4000 = 0.075, which rounds to 0.
    const struct
    {
        int photoWidth, photoHeight, typedWidth, lockedHeight;
    } locks[] = {
        {1600, 1200, 800, 600}, // the common case
        {1200, 1200, 400, 400}, // cropped to a square
        {4000, 3, 4000, 3},     // a thin strip keeps its ratio exactly
        {4000, 3, 100, 0},      // and below a pixel comes back 0, which the size check refuses
        {3, 4000, 3, 4000},
    };
    for (const auto& l : locks) {
        const double aspect = PhotoEditRules::AspectRatio(l.photoWidth, l.photoHeight);
        EXPECT_EQ(PhotoEditRules::LockedHeight(l.typedWidth, aspect), l.lockedHeight)
            << l.photoWidth << "x" << l.photoHeight;
        // The way back is checked only for being positive, since a height rounded to whole pixels
        // need not give the typed width again. A height of 0 must give a width of 0.
        EXPECT_EQ(PhotoEditRules::LockedWidth(l.lockedHeight, aspect) > 0, l.lockedHeight > 0);
    }
    // A photo without height has no ratio. It yields 0 instead of a division by zero, and a ratio
    // of 0 in turn yields a locked side of 0.
    EXPECT_EQ(PhotoEditRules::AspectRatio(100, 0), 0);
    EXPECT_EQ(PhotoEditRules::LockedHeight(100, 0), 0);
}

TEST(PhotoEditRules, TheBatchBoxTurnsToEachPhoto)
{
    // The box is first turned to match the photo, then the smaller of the two scale factors is
    // used so that both sides fit. For 3000 x 2000 in 1024 x 768 the factors are 0.341 and 0.384,
    // so the width fills the box and the height is 682.67, rounded to 683.
    const struct
    {
        QSize box, photo, result;
    } cases[] = {
        {{1024, 768}, {1200, 1600}, {768, 1024}}, // portrait photo: the box turns
        {{1024, 768}, {640, 480}, {1024, 768}},   // smaller: enlarged
        {{1024, 768}, {3000, 2000}, {1024, 683}},
        {{768, 1024}, {3000, 2000}, {1024, 683}}, // an upright box turns for a wide photo
        {{800, 800}, {1600, 1200}, {800, 600}},
        {{1024, 768}, {4000, 3}, {1024, 1}},
        {{1024, 768}, {4000, 1}, {1024, 0}}, // below a pixel: refused by the caller
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhotoEditRules::BatchSize(c.box, c.photo), c.result)
            << c.photo.width() << "x" << c.photo.height();
}

TEST(PhotoEditRules, NewFilesGoToTheirOwnWorkFoldersUnderTheNextFreeName)
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("unsorted"));
    ASSERT_TRUE(Fixtures::WriteAll(folder + QStringLiteral("a.jpg"), "x"));
    ASSERT_TRUE(Fixtures::WriteAll(folder + QStringLiteral("a(1).jpg"), "x"));
    const QString first = PhotoEditRules::NewEditedFilePath(folder + QStringLiteral("a.jpg"));
    // The same source is asked for twice before anything is written. The separate folders keep the
    // two edits from overwriting each other.
    const QString second = PhotoEditRules::NewEditedFilePath(folder + QStringLiteral("a.jpg"));
    EXPECT_TRUE(first.startsWith(AppPaths::WorkDir())) << first.toStdString();
    // a.jpg and a(1).jpg are taken beside the source photo, so the next free number is 2, even
    // though the new file goes to a different folder.
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("a(2).jpg"));
    EXPECT_NE(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
    EXPECT_FALSE(QFileInfo::exists(first)); // nothing empty is left behind

    // Only the second path gets a file, so the two calls below meet one empty folder and one that
    // is in use. The function takes the path of the file and acts on the folder around it.
    ASSERT_TRUE(Fixtures::WriteAll(second, "x"));
    PhotoEditRules::RemoveEditedFileFolder(first);
    PhotoEditRules::RemoveEditedFileFolder(second); // not empty: kept
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).absolutePath()));
    EXPECT_TRUE(QFileInfo::exists(second));
    PhotoEditRules::RemoveEditedFileFolder(folder + QStringLiteral("a.jpg")); // outside the work folder
    EXPECT_TRUE(QFileInfo::exists(folder));
}

TEST(PhotoEditRules, SaveAsTargetsInsideTheProjectAreRefused)
{
    const QString project = TestSandbox::NewFolder(QStringLiteral("project"));
    const QString outside = TestSandbox::NewFolder(QStringLiteral("outside"));
    QDir(project).mkpath(QStringLiteral("sub"));
    const QString photo = project + QStringLiteral("sub/P0000001.JPG");
    ASSERT_TRUE(Fixtures::WriteAll(photo, "x"));
    // This file exists so that the refused row stands for overwriting another photo. The new.jpg
    // row shows that a name not yet in use is refused inside the project as well.
    ASSERT_TRUE(Fixtures::WriteAll(project + QStringLiteral("sub/P0000002.JPG"), "x"));
    // The two answers differ on purpose. A target is elsewhere when it is not the photo itself,
    // and it is refused only when it is elsewhere and also inside the project. Saving over the
    // photo and saving a copy outside are both allowed. The path with sub/.. in it must be
    // resolved before comparing, or the photo would count as a different file.
    const struct
    {
        QString target;
        bool elsewhere, refused;
    } cases[] = {
        {photo, false, false},
        {project + QStringLiteral("sub/../sub/P0000001.JPG"), false, false},
        {project + QStringLiteral("sub/P0000002.JPG"), true, true}, // another photo
        {project + QStringLiteral("sub/p0000001.jpg"), true, true}, // another name: case counts
        {project + QStringLiteral("new.jpg"), true, true},
        {outside + QStringLiteral("copy.jpg"), true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PhotoEditRules::IsSavedElsewhere(c.target, photo), c.elsewhere) << c.target.toStdString();
        EXPECT_EQ(PhotoEditRules::IsRefusedSaveTarget(c.target, photo, project), c.refused)
            << c.target.toStdString();
    }
}

} // namespace
