// Colour corrections of a bitmap in place: levels, noise removal, brightness, contrast, hue, saturation
// (the per-pixel ones through KitColorChain). Each works on 32-bit pixels; a bitmap of another depth is
// made 24-bit (or 32-bit with transparency) first, and transparency is left as it was.

#include "imaging.h"
#include "kitcolorchain.h"

#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// The bitmap as 32-bit pixels that are not premultiplied, so that colour maths sees the real values.
bool makeEditable(KitBitmap* bitmap, bool* alpha)
{
    QImage& image = bitmap->Image();
    *alpha = image.hasAlphaChannel();
    // Decided from the flag read before the conversion; an opaque picture takes RGB32 and needs no
    // step back in restore.
    const QImage::Format wanted = *alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image.format() != wanted)
        image = image.convertToFormat(wanted);
    return !image.isNull();
}

// Takes the flag set by makeEditable and must run after the last pixel change. A picture with
// transparency ends premultiplied whatever its format was before; an opaque one stays RGB32.
void restore(KitBitmap* bitmap, bool alpha)
{
    if (alpha)
        bitmap->Image() = bitmap->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Median of one channel over a window x window box, edges repeated (Huang's running histogram).
void medianChannel(const QImage& source, QImage* target, int shift, int window)
{
    const int w = source.width();
    const int h = source.height();
    // An even window reaches one pixel further up and left: window 4 takes 2 before and 1 after,
    // window 3 takes 1 and 1.
    const int before = window / 2;
    const int after = window - 1 - before;
    // The most values that may lie below the median: 4 of 9 for window 3, so the fifth in order is
    // taken; 8 of 16 for window 4, so the ninth.
    const int half = window * window / 2;
    for (int y = 0; y < h; ++y) {
        std::array<int, 256> histogram{};
        std::vector<const QRgb*> rows(static_cast<size_t>(window));
        for (int k = 0; k < window; ++k)
            rows[size_t(k)] =
                reinterpret_cast<const QRgb*>(source.constScanLine(std::clamp(y - before + k, 0, h - 1)));
        const auto value = [&](int k, int x) {
            return int((rows[size_t(k)][std::clamp(x, 0, w - 1)] >> shift) & 0xFF);
        };
        for (int k = 0; k < window; ++k)
            for (int x = -before; x <= after; ++x)
                ++histogram[size_t(value(k, x))];
        int median = 0;
        int below = 0; // values less than median
        // Stops before index 256, as the histogram holds window * window values, more than half.
        // With four 10s and five 20s, 0 + 4 <= 4 moves on from 10, and 4 + 5 > 4 stops at 20.
        while (below + histogram[size_t(median)] <= half) {
            below += histogram[size_t(median)];
            ++median;
        }
        auto* out = reinterpret_cast<QRgb*>(target->scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (x > 0) {
                // One step right drops the column at x - 1 - before and takes in the one at x +
                // after. Here below still counts against the old median; the two loops that follow
                // move the median until below <= half < below + its own count.
                for (int k = 0; k < window; ++k) {
                    const int gone = value(k, x - 1 - before);
                    const int come = value(k, x + after);
                    --histogram[size_t(gone)];
                    below -= gone < median ? 1 : 0;
                    ++histogram[size_t(come)];
                    below += come < median ? 1 : 0;
                }
                while (below > half) {
                    --median;
                    below -= histogram[size_t(median)];
                }
                while (below + histogram[size_t(median)] <= half) {
                    below += histogram[size_t(median)];
                    ++median;
                }
            }
            // Replaces this channel's byte only, so transparency and the channels done earlier
            // stay.
            out[x] = (out[x] & ~(0xFFu << shift)) | (QRgb(median) << shift);
        }
    }
}

} // namespace

int KitAutoColorLevel(KitBitmap* bitmap)
{
    if (!bitmap || bitmap->IsNull())
        return KitError::InvalidBitmap;
    KitColorChain::Histograms histograms;
    // An empty chain changes no pixel; this pass just fills the histograms that AddLevels needs.
    int result = KitColorChain().Run(bitmap, &histograms);
    if (result < 1)
        return result;
    KitColorChain levels;
    levels.AddLevels(histograms);
    return levels.Run(bitmap);
}

int KitMedianFilter(KitBitmap* bitmap, int window)
{
    if (!bitmap || bitmap->IsNull())
        return KitError::InvalidBitmap;
    if (window < 1 || window > 64)
        return KitError::InvalidParameter;
    if (window == 1)
        return KitError::Success;
    bool alpha = false;
    if (!makeEditable(bitmap, &alpha))
        return KitError::NoMemory;
    // A deep copy, because each median reads neighbours that would already be overwritten in the
    // bitmap itself.
    const QImage source = bitmap->Image().copy();
    if (source.isNull())
        return KitError::NoMemory;
    // Red, green and blue of a QRgb; the alpha byte at shift 24 is not filtered.
    for (int shift : {16, 8, 0})
        medianChannel(source, &bitmap->Image(), shift, window);
    restore(bitmap, alpha);
    return KitError::Success;
}

namespace {

// One stage run on its own: its parameter is checked before the bitmap.
int runStage(KitBitmap* bitmap, int (KitColorChain::*add)(int), int value)
{
    KitColorChain chain;
    // Adding comes first, so a bad value is reported even for a null bitmap. A change without
    // effect may leave the chain empty, and Run then leaves the picture as it is.
    const int result = (chain.*add)(value);
    if (result < 1)
        return result;
    return chain.Run(bitmap);
}

} // namespace

int KitChangeBrightness(KitBitmap* bitmap, int change)
{
    return runStage(bitmap, &KitColorChain::AddBrightness, change);
}

int KitChangeContrast(KitBitmap* bitmap, int change)
{
    return runStage(bitmap, &KitColorChain::AddContrast, change);
}

int KitChangeHue(KitBitmap* bitmap, int degrees)
{
    return runStage(bitmap, &KitColorChain::AddHue, degrees);
}

int KitChangeSaturation(KitBitmap* bitmap, int change)
{
    return runStage(bitmap, &KitColorChain::AddSaturation, change);
}

int KitReduceColors(KitBitmap* bitmap, int bitsPerPixel)
{
    if (!bitmap || bitmap->IsNull())
        return KitError::InvalidBitmap;
    QImage& image = bitmap->Image();
    switch (bitsPerPixel) {
    case 1:
        image = image.convertToFormat(QImage::Format_Mono, Qt::DiffuseDither);
        break;
    case 4:
    case 8:
        // A grey picture needs no palette and no dithering, as Grayscale8 has its own level for
        // each of 256 greys.
        if (image.isGrayscale()) {
            image = image.convertToFormat(QImage::Format_Grayscale8);
        } else {
            image = image.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::PreferDither);
        }
        break;
    // Reached before the image is assigned, so an unsupported depth leaves the bitmap as it was.
    default:
        return KitError::InvalidBitsPerPixel;
    }
    return image.isNull() ? KitError::NoMemory : KitError::Success;
}
