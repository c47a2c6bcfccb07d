/*
 * Builds a list of colour adjustments and applies them to a bitmap in one pass over its rows. Each
 * adjustment becomes either three 256-entry tables or a 3 x 3 matrix, and neighbouring ones are
 * merged into one stage where the result stays the same. Stages run in the order they were added,
 * so that order affects the picture. Run splits the rows into bands, passes each row through
 * RunRow, and can count histograms of the result. Those counts can feed AddLevels, which therefore
 * needs a counting run first.
 */
#include "kitcolorchain.h"

#include "kitimagebuffer.h"

#include <QColorSpace>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

// Below this many pixels (a preview) one thread is quicker than handing out bands.
constexpr qint64 kPixelsPerThread = 1 << 18;
// Caps the bands however many cores there are.
constexpr int kMaxBands = 8;

// Rounds halves away from zero and limits to 0 to 255, so adjustments may overshoot before they
// get here.
uchar clampByte(double value)
{
    return uchar(std::clamp(int(std::lround(value)), 0, 255));
}

// A picture of the given size and format carrying source's resolution, colour space and texts.
QImage blankLike(const QImage& source, QImage::Format format)
{
    QImage image = KitNewImage(source.size(), format);
    if (image.isNull())
        return image;
    image.setDotsPerMeterX(source.dotsPerMeterX());
    image.setDotsPerMeterY(source.dotsPerMeterY());
    image.setOffset(source.offset());
    image.setColorSpace(source.colorSpace());
    for (const QString& key : source.textKeys())
        image.setText(key, source.text(key));
    return image;
}

// A band is rows first up to but not including end. Each has its own counts, so threads need no
// lock; Run adds them up afterwards.
struct Band
{
    int first = 0;
    int end = 0;
    KitColorChain::Histograms counts{};
};

} // namespace

int KitColorChain::AddBrightness(int change)
{
    if (change < -1000 || change > 1000)
        return KitError::InvalidParameter;
    // That share of the way towards white (or black): light parts do not wash out at once.
    const double share = change / 1000.0;
    // At 500, value 100 goes half of the way to 255 and becomes 178; at -500 it becomes 50. 0 and
    // 255 are never passed.
    Lut lut;
    for (int v = 0; v < 256; ++v)
        lut[size_t(v)] = clampByte(share >= 0 ? v + (255 - v) * share : v * (1 + share));
    AddLuts(lut, lut, lut);
    return KitError::Success;
}

int KitColorChain::AddContrast(int change)
{
    if (change < -1000 || change > 1000)
        return KitError::InvalidParameter;
    // A factor from 1/8 to 8 around middle grey, 1 at 0.
    const double factor = std::pow(2.0, change * 3.0 / 1000);
    // The factor doubles with every 333 or so of change. At 1000 it is 8, so 140 becomes 127.5 +
    // 12.5 * 8 = 227.5, stored as 228, and values further out are clamped.
    Lut lut;
    for (int v = 0; v < 256; ++v)
        lut[size_t(v)] = clampByte(127.5 + (v - 127.5) * factor);
    AddLuts(lut, lut, lut);
    return KitError::Success;
}

int KitColorChain::AddHue(int degrees)
{
    if (degrees < -360 || degrees > 360)
        return KitError::InvalidParameter;
    // A full turn changes nothing, so no stage is added and the picture is not put through
    // rounding.
    if (degrees % 360 == 0)
        return KitError::Success;
    // Rotation about the grey axis, which keeps the luma (Rec. 601 weights).
    const double a = qDegreesToRadians(double(degrees));
    const double c = std::cos(a), s = std::sin(a);
    // Each row's weights add up to about 1 at any angle, which is why greys stay grey.
    const double m[3][3] = {
        {0.299 + 0.701 * c + 0.168 * s, 0.587 - 0.587 * c + 0.330 * s, 0.114 - 0.114 * c - 0.497 * s},
        {0.299 - 0.299 * c - 0.328 * s, 0.587 + 0.413 * c + 0.035 * s, 0.114 - 0.114 * c + 0.292 * s},
        {0.299 - 0.300 * c + 1.250 * s, 0.587 - 0.588 * c - 1.050 * s, 0.114 + 0.886 * c - 0.203 * s}};
    AddMatrix(m);
    return KitError::Success;
}

int KitColorChain::AddSaturation(int change)
{
    if (change < -1000 || change > 1000)
        return KitError::InvalidParameter;
    if (change == 0)
        return KitError::Success;
    // Each colour moves away from (or towards) its own grey.
    const double f = 1.0 + change / 1000.0;
    // Every output is grey + (channel - grey) * f. At -1000, f is 0 and all three channels become
    // the grey value; at 1000, f is 2 and (200, 100, 100) with grey 129.9 gives (255, 70, 70)
    // after clamping.
    const double wr = 0.299, wg = 0.587, wb = 0.114;
    const double m[3][3] = {{wr + (1 - wr) * f, wg - wg * f, wb - wb * f},
                            {wr - wr * f, wg + (1 - wg) * f, wb - wb * f},
                            {wr - wr * f, wg - wg * f, wb + (1 - wb) * f}};
    AddMatrix(m);
    return KitError::Success;
}

void KitColorChain::AddLevels(const Histograms& histograms)
{
    // Every pixel adds one to each channel's counts, so one channel is enough to get the total.
    qint64 pixels = 0;
    for (qint64 count : histograms[0])
        pixels += count;
    // Half a percent of the pixels may be cut off at each end, so a few stray dark or bright ones
    // do not hold back the stretch.
    const qint64 cut = pixels / 200;
    std::array<Lut, 3> luts;
    for (size_t c = 0; c < 3; ++c) {
        int low = 0, high = 255;
        // Moves low up while the values passed hold no more than cut pixels. With cut 5 and counts
        // 3, 2, 10, the sums are 3, 5 and 15, so low stops at 2. The loop below does the same from
        // the top.
        for (qint64 sum = 0; low < 255 && (sum += histograms[c][size_t(low)]) <= cut;)
            ++low;
        for (qint64 sum = 0; high > 0 && (sum += histograms[c][size_t(high)]) <= cut;)
            --high;
        // A channel with a single value, or empty histograms, leaves high at or below low; the
        // table then changes nothing, which also avoids dividing by zero.
        for (int v = 0; v < 256; ++v)
            luts[c][size_t(v)] = high > low ? clampByte((v - low) * 255.0 / (high - low)) : uchar(v);
    }
    AddLuts(luts[0], luts[1], luts[2]);
}

void KitColorChain::AddLuts(const Lut& red, const Lut& green, const Lut& blue)
{
    // A table after a table (or after a matrix's own tables) is one table: the same bytes, one lookup.
    if (!m_stages.empty()) {
        Stage& last = m_stages.back();
        // A matrix stage does not use its tables until now, so they first get the identity; the
        // merge below then works the same for both kinds of stage.
        if (last.matrix && !last.tablesAfter) {
            for (size_t c = 0; c < 3; ++c)
                for (int v = 0; v < 256; ++v)
                    last.luts[c][size_t(v)] = uchar(v);
            last.tablesAfter = true;
        }
        // Composes old table first, new one second: if 100 gave 150 and the new table turns 150
        // into 180, the entry for 100 becomes 180.
        const Lut* next[3] = {&red, &green, &blue};
        for (size_t c = 0; c < 3; ++c)
            for (uchar& v : last.luts[c])
                v = (*next[c])[v];
        return;
    }
    Stage stage;
    stage.luts = {red, green, blue};
    m_stages.push_back(stage);
}

void KitColorChain::AddMatrix(const double m[3][3])
{
    // A table right before the matrix only picks which entry of the matrix's tables a value reads.
    const Stage* before = !m_stages.empty() && !m_stages.back().matrix ? &m_stages.back() : nullptr;
    Stage stage;
    stage.matrix = true;
    for (int k = 0; k < 9; ++k) {
        const size_t column = size_t(k % 3);
        // Products are stored as integers scaled by 1024, so a pixel costs nine lookups and no
        // multiplications. If the earlier table turns 100 into 150 and the weight is 0.5, entry
        // 100 holds 0.5 * 150 * 1024 = 76800.
        for (int v = 0; v < 256; ++v) {
            const int input = before ? before->luts[column][size_t(v)] : v;
            stage.table[size_t(k)][size_t(v)] = int(std::lround(m[k / 3][k % 3] * input * 1024));
        }
    }
    // The earlier table is now part of the products, so its stage is replaced; keeping it would
    // apply it twice.
    if (before)
        m_stages.back() = std::move(stage);
    else
        m_stages.push_back(std::move(stage));
}

namespace {

template <bool tablesAfter>
void matrixRow(const std::array<std::array<int, 256>, 9>& t, const std::array<KitColorChain::Lut, 3>& luts,
               const QRgb* in, QRgb* out, int width)
{
    // Adding 512, half of 1024, before the shift rounds to the nearest value. The clamp comes
    // before any table lookup, so the result is always a valid index.
    const auto channel = [](int fixed) { return std::clamp((fixed + 512) >> 10, 0, 255); };
    for (int x = 0; x < width; ++x) {
        const QRgb p = in[x];
        const size_t r = size_t(qRed(p)), g = size_t(qGreen(p)), b = size_t(qBlue(p));
        int red = channel(t[0][r] + t[1][g] + t[2][b]);
        int green = channel(t[3][r] + t[4][g] + t[5][b]);
        int blue = channel(t[6][r] + t[7][g] + t[8][b]);
        if constexpr (tablesAfter) {
            red = luts[0][size_t(red)];
            green = luts[1][size_t(green)];
            blue = luts[2][size_t(blue)];
        }
        out[x] = qRgba(red, green, blue, qAlpha(p));
    }
}

} // namespace

// The first stage reads source and later ones read target, so no spare row is needed. Source and
// target may be the same row, since each pixel is read before it is written. Alpha passes through
// unchanged. With no stages target is not written.
void KitColorChain::RunRow(const QRgb* source, QRgb* target, int width) const
{
    const QRgb* in = source;
    for (const Stage& stage : m_stages) {
        if (stage.matrix && stage.tablesAfter) {
            matrixRow<true>(stage.table, stage.luts, in, target, width);
        } else if (stage.matrix) {
            matrixRow<false>(stage.table, stage.luts, in, target, width);
        } else {
            const Lut &red = stage.luts[0], &green = stage.luts[1], &blue = stage.luts[2];
            for (int x = 0; x < width; ++x) {
                const QRgb p = in[x];
                target[x] = qRgba(red[qRed(p)], green[qGreen(p)], blue[qBlue(p)], qAlpha(p));
            }
        }
        in = target;
    }
}

int KitColorChain::Run(KitBitmap* bitmap, Histograms* histograms) const
{
    if (!bitmap || bitmap->IsNull())
        return KitError::InvalidBitmap;
    // Cleared before the early returns below, so a run that fails for lack of memory leaves zeros,
    // not old counts.
    if (histograms)
        *histograms = Histograms{};
    if (m_stages.empty() && !histograms)
        return KitError::Success;
    QImage& image = bitmap->Image();
    // Colour maths on values that are not premultiplied.
    const bool alpha = image.hasAlphaChannel();
    const QImage::Format wanted = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    QImage converted;
    if (image.format() != wanted) {
        converted = image.convertToFormat(wanted);
        if (converted.isNull())
            return KitError::NoMemory;
    }
    // Read from readBits, write to the target: in place, or from a shared picture into a new one so
    // that the shared pixels are not copied first. No target: counting only.
    QImage target;
    const uchar* readBits = nullptr;
    qsizetype readStride = 0;
    if (m_stages.empty()) {
        const QImage& counted = converted.isNull() ? image : converted;
        readBits = counted.constBits();
        readStride = counted.bytesPerLine();
    } else if (!converted.isNull() || image.isDetached()) {
        // Here the pixels belong to this call alone and can be overwritten. Moving the image out
        // leaves the bitmap empty until the result is put back at the end.
        target = converted.isNull() ? std::move(image) : std::move(converted);
    } else {
        target = blankLike(image, wanted);
        if (target.isNull())
            return KitError::NoMemory;
        readBits = image.constBits();
        readStride = image.bytesPerLine();
    }
    // Fetched once, before any band starts: bits() may detach the image, which must not happen
    // while threads are writing.
    uchar* writeBits = target.isNull() ? nullptr : target.bits();
    const qsizetype writeStride = target.isNull() ? 0 : target.bytesPerLine();
    if (!readBits) {
        readBits = writeBits;
        readStride = writeStride;
    }

    // When only counting there is no target and image still holds the picture; otherwise image may
    // have been moved from, so the target's size is used.
    const int width = target.isNull() ? image.width() : target.width();
    const int height = target.isNull() ? image.height() : target.height();
    const qint64 pixels = qint64(width) * height;
    // 1000 x 600 pixels give 600000 / 262144 = 2 bands; a 4000 x 3000 picture would give 45 and is
    // limited by the cap or the thread count.
    const int bandCount = int(std::clamp<qint64>(
        pixels / kPixelsPerThread, 1, std::max(1, std::min(kMaxBands, QThread::idealThreadCount()))));
    std::vector<Band> bands(static_cast<size_t>(bandCount));
    for (size_t i = 0; i < bands.size(); ++i) {
        // Each band ends where the next begins, so no row is missed or done twice: 10 rows in 3
        // bands give 0-3, 3-6 and 6-10.
        bands[i].first = int(qint64(height) * qint64(i) / qint64(bands.size()));
        bands[i].end = int(qint64(height) * qint64(i + 1) / qint64(bands.size()));
    }
    const auto runBand = [&](Band& band) {
        for (int y = band.first; y < band.end; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(readBits + y * readStride);
            const QRgb* line = in;
            if (writeBits) {
                auto* out = reinterpret_cast<QRgb*>(writeBits + y * writeStride);
                RunRow(in, out, width);
                line = out;
            }
            // Counts are taken from the finished row, after all stages and before alpha is
            // multiplied back in.
            if (histograms) {
                for (int x = 0; x < width; ++x) {
                    ++band.counts[0][size_t(qRed(line[x]))];
                    ++band.counts[1][size_t(qGreen(line[x]))];
                    ++band.counts[2][size_t(qBlue(line[x]))];
                }
            }
        }
    };
    if (bands.size() == 1)
        runBand(bands.front());
    else
        QtConcurrent::blockingMap(bands, runBand);
    if (histograms) {
        for (const Band& band : bands)
            for (size_t c = 0; c < 3; ++c)
                for (size_t v = 0; v < 256; ++v)
                    (*histograms)[c][v] += band.counts[c][v];
    }
    // Only counting was asked for, and the bitmap has not been changed.
    if (target.isNull())
        return KitError::Success;
    // Pictures with alpha always go back premultiplied, whatever format they came in. If that
    // conversion fails the bitmap is left null.
    image = alpha ? target.convertToFormat(QImage::Format_ARGB32_Premultiplied) : std::move(target);
    return image.isNull() ? KitError::NoMemory : KitError::Success;
}
