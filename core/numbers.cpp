/*
 * Converts sizes and lengths, sums bytes and does integer range and point arithmetic. Products and
 * distances are formed in 64 bits or double, so they do not overflow on the way.
 */
#include "numbers.h"

#include <climits>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwipsPerMm = 56.7;
constexpr qint64 kFixedPointOne = 10000;
} // namespace

quint32 BytesToKB(quint32 bytes)
{
    if (bytes == 0)
        return 0;
    if (bytes < 1024)
        return 1;
    // The 64-bit sum cannot wrap for sizes near 4 GB. 1535 bytes give 2047 >> 10 = 1, and 1536
    // give 2.
    return quint32((quint64(bytes) + 512) >> 10);
}

quint32 BytesToMB(quint32 bytes)
{
    if (bytes == 0)
        return 0;
    if (bytes < 0x80000)
        return 1;
    return quint32((quint64(bytes) + 0x80000) >> 20);
}

int MmToTwips(double millimetres)
{
    // Lengths come from files too: beyond the int range they stop at its ends, and no number gives 0.
    const double twips = millimetres * kTwipsPerMm;
    if (std::isnan(twips))
        return 0;
    // The clamp comes before the cast, since converting a double outside the int range is
    // undefined. 1 mm gives 56.7, cut to 56.
    return int(qBound(double(INT_MIN), twips, double(INT_MAX)));
}

int CalcChecksum(const uchar* bytes, int length)
{
    int sum = 0;
    // A null pointer counts as no bytes: the sum is 0 and the result ~0, which is -1.
    for (int i = 0; bytes && i < length; ++i)
        sum += bytes[i];
    return ~sum;
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 product = qint64(a) * b;
    const bool negative = (product < 0) != (c < 0);
    // Half the divisor is added to the magnitude, so 5 * 1 / 2 gives (5 + 1) / 2 = 3 and -5 * 1 /
    // 2 gives -3.
    const qint64 magnitude = (qAbs(product) + qAbs(qint64(c)) / 2) / qAbs(qint64(c));
    const qint64 result = negative ? -magnitude : magnitude;
    return result > INT_MAX || result < INT_MIN ? -1 : int(result);
}

int MapRange(int srcLo, int srcHi, int dstLo, int dstHi, int value)
{
    if (srcLo >= srcHi)
        return 0;
    if (dstLo >= dstHi)
        return dstLo;
    if (value <= srcLo)
        return dstLo;
    if (value >= srcHi)
        return dstHi;
    return dstLo + MulDiv(value - srcLo, dstHi - dstLo, srcHi - srcLo);
}

int GetPointDistance(const QPoint& a, const QPoint& b)
{
    const double dx = double(b.x()) - a.x();
    const double dy = double(b.y()) - a.y();
    // Points at the far ends of the range are further apart than an int holds.
    return int(std::min(std::sqrt(dx * dx + dy * dy), double(INT_MAX)));
}

QPoint MovePointTowards(const QPoint& from, const QPoint& to, int distance)
{
    const qint64 d = std::abs(qint64(to.x()) - from.x());
    const qint64 e = std::abs(qint64(to.y()) - from.y());
    const int g = GetPointDistance(from, to);
    if (g == 0)
        return from;
    // The share of the way in ten-thousandths. From (0, 0) to (30, 40) by 10: g = 50, k = 2000,
    // steps 6 and 8. A distance greater than g goes past the target.
    const qint64 k = qint64(distance) * kFixedPointOne / g;
    const qint64 stepX = d * k / kFixedPointOne;
    const qint64 stepY = e * k / kFixedPointOne;
    return QPoint(int(to.x() >= from.x() ? from.x() + stepX : from.x() - stepX),
                  int(to.y() >= from.y() ? from.y() + stepY : from.y() - stepY));
}
