#pragma once
// a * b / c in 64 bits, rounded half away from zero; -1 when c is 0 (as the Windows call it replaces).

#include <QtGlobal>
#include <climits>

inline int MulDivRounded(int a, int b, int c)
{
    if (c == 0) {
        return -1;
    }
    const qint64 product = qint64(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const qint64 magnitude = (qAbs(product) + qAbs(qint64(c)) / 2) / qAbs(qint64(c));
    const qint64 result = negative ? -magnitude : magnitude;
    return result > INT_MAX || result < INT_MIN ? -1 : int(result);
}
