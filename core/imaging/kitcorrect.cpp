// Colour corrections of a bitmap in place: levels, noise removal, brightness, contrast, hue, saturation.
// Each works on 32-bit pixels; a bitmap of another depth is made 24-bit (or 32-bit with transparency)
// first, and transparency is left as it was.

#include "imaging.h"

#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using Lut = std::array<uchar, 256>;

// The bitmap as 32-bit pixels that are not premultiplied, so that colour maths sees the real values.
bool makeEditable(KitBitmap* bitmap, bool* alpha)
{
    QImage& image = bitmap->Image();
    *alpha = image.hasAlphaChannel();
    const QImage::Format wanted = *alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image.format() != wanted)
        image = image.convertToFormat(wanted);
    return !image.isNull();
}

void restore(KitBitmap* bitmap, bool alpha)
{
    if (alpha)
        bitmap->Image() = bitmap->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

uchar clampByte(double value)
{
    return uchar(std::clamp(int(std::lround(value)), 0, 255));
}

int applyLuts(KitBitmap* bitmap, const Lut& red, const Lut& green, const Lut& blue)
{
    if (!bitmap || bitmap->IsNull())
        return KitError::InvalidBitmap;
    bool alpha = false;
    if (!makeEditable(bitmap, &alpha))
        return KitError::NoMemory;
    QImage& image = bitmap->Image();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(red[qRed(p)], green[qGreen(p)], blue[qBlue(p)], qAlpha(p));
        }
    }
    restore(bitmap, alpha);
    return KitError::Success;
}

int applyLut(KitBitmap* bitmap, const Lut& lut)
{
    return applyLuts(bitmap, lut, lut, lut);
}

// A 3 x 3 colour matrix on every pixel (rows give red, green, blue).
int applyMatrix(KitBitmap* bitmap, const double m[3][3])
{
    if (!bitmap || bitmap->IsNull())
        return KitError::InvalidBitmap;
    bool alpha = false;
    if (!makeEditable(bitmap, &alpha))
        return KitError::NoMemory;
    // Fixed point: one table per matrix entry.
    std::array<std::array<int, 256>, 9> table;
    for (int k = 0; k < 9; ++k)
        for (int v = 0; v < 256; ++v)
            table[size_t(k)][size_t(v)] = int(std::lround(m[k / 3][k % 3] * v * 1024));
    QImage& image = bitmap->Image();
    const auto channel = [](int fixed) { return std::clamp((fixed + 512) >> 10, 0, 255); };
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const size_t r = size_t(qRed(p)), g = size_t(qGreen(p)), b = size_t(qBlue(p));
            line[x] = qRgba(channel(table[0][r] + table[1][g] + table[2][b]),
                            channel(table[3][r] + table[4][g] + table[5][b]),
                            channel(table[6][r] + table[7][g] + table[8][b]), qAlpha(p));
        }
    }
    restore(bitmap, alpha);
    return KitError::Success;
}

// Median of one channel over a window x window box, edges repeated (Huang's running histogram).
void medianChannel(const QImage& source, QImage* target, int shift, int window)
{
    const int w = source.width();
    const int h = source.height();
    const int before = window / 2;
    const int after = window - 1 - before;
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
        while (below + histogram[size_t(median)] <= half) {
            below += histogram[size_t(median)];
            ++median;
        }
        auto* out = reinterpret_cast<QRgb*>(target->scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (x > 0) {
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
            out[x] = (out[x] & ~(0xFFu << shift)) | (QRgb(median) << shift);
        }
    }
}

} // namespace

int KitAutoColorLevel(KitBitmap* bitmap)
{
    if (!bitmap || bitmap->IsNull())
        return KitError::InvalidBitmap;
    bool alpha = false;
    if (!makeEditable(bitmap, &alpha))
        return KitError::NoMemory;
    std::array<std::array<qint64, 256>, 3> histograms{};
    const QImage& image = bitmap->Image();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            ++histograms[0][size_t(qRed(line[x]))];
            ++histograms[1][size_t(qGreen(line[x]))];
            ++histograms[2][size_t(qBlue(line[x]))];
        }
    }
    // Each channel is stretched between the points that leave 0.5 % of the pixels outside.
    const qint64 cut = qint64(image.width()) * image.height() / 200;
    std::array<Lut, 3> luts;
    for (size_t c = 0; c < 3; ++c) {
        int low = 0, high = 255;
        for (qint64 sum = 0; low < 255 && (sum += histograms[c][size_t(low)]) <= cut;)
            ++low;
        for (qint64 sum = 0; high > 0 && (sum += histograms[c][size_t(high)]) <= cut;)
            --high;
        for (int v = 0; v < 256; ++v)
            luts[c][size_t(v)] = high > low ? clampByte((v - low) * 255.0 / (high - low)) : uchar(v);
    }
    restore(bitmap, alpha);
    return applyLuts(bitmap, luts[0], luts[1], luts[2]);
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
    const QImage source = bitmap->Image().copy();
    if (source.isNull())
        return KitError::NoMemory;
    for (int shift : {16, 8, 0})
        medianChannel(source, &bitmap->Image(), shift, window);
    restore(bitmap, alpha);
    return KitError::Success;
}

int KitChangeBrightness(KitBitmap* bitmap, int change)
{
    if (change < -1000 || change > 1000)
        return KitError::InvalidParameter;
    // That share of the way towards white (or black): light parts do not wash out at once.
    const double share = change / 1000.0;
    Lut lut;
    for (int v = 0; v < 256; ++v)
        lut[size_t(v)] = clampByte(share >= 0 ? v + (255 - v) * share : v * (1 + share));
    return applyLut(bitmap, lut);
}

int KitChangeContrast(KitBitmap* bitmap, int change)
{
    if (change < -1000 || change > 1000)
        return KitError::InvalidParameter;
    // A factor from 1/8 to 8 around middle grey, 1 at 0.
    const double factor = std::pow(2.0, change * 3.0 / 1000);
    Lut lut;
    for (int v = 0; v < 256; ++v)
        lut[size_t(v)] = clampByte(127.5 + (v - 127.5) * factor);
    return applyLut(bitmap, lut);
}

int KitChangeHue(KitBitmap* bitmap, int degrees)
{
    if (degrees < -360 || degrees > 360)
        return KitError::InvalidParameter;
    if (!bitmap || bitmap->IsNull())
        return KitError::InvalidBitmap;
    if (degrees % 360 == 0)
        return KitError::Success;
    // Rotation about the grey axis, which keeps the luma (Rec. 601 weights).
    const double a = qDegreesToRadians(double(degrees));
    const double c = std::cos(a), s = std::sin(a);
    const double m[3][3] = {
        {0.299 + 0.701 * c + 0.168 * s, 0.587 - 0.587 * c + 0.330 * s, 0.114 - 0.114 * c - 0.497 * s},
        {0.299 - 0.299 * c - 0.328 * s, 0.587 + 0.413 * c + 0.035 * s, 0.114 - 0.114 * c + 0.292 * s},
        {0.299 - 0.300 * c + 1.250 * s, 0.587 - 0.588 * c - 1.050 * s, 0.114 + 0.886 * c - 0.203 * s}};
    return applyMatrix(bitmap, m);
}

int KitChangeSaturation(KitBitmap* bitmap, int change)
{
    if (change < -1000 || change > 1000)
        return KitError::InvalidParameter;
    if (!bitmap || bitmap->IsNull())
        return KitError::InvalidBitmap;
    if (change == 0)
        return KitError::Success;
    // Each colour moves away from (or towards) its own grey.
    const double f = 1.0 + change / 1000.0;
    const double wr = 0.299, wg = 0.587, wb = 0.114;
    const double m[3][3] = {{wr + (1 - wr) * f, wg - wg * f, wb - wb * f},
                            {wr - wr * f, wg + (1 - wg) * f, wb - wb * f},
                            {wr - wr * f, wg - wg * f, wb + (1 - wb) * f}};
    return applyMatrix(bitmap, m);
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
        if (image.isGrayscale()) {
            image = image.convertToFormat(QImage::Format_Grayscale8);
        } else {
            image = image.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::PreferDither);
        }
        break;
    default:
        return KitError::InvalidBitsPerPixel;
    }
    return image.isNull() ? KitError::NoMemory : KitError::Success;
}
