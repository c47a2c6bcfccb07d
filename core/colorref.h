/*
 * Packs and unpacks colours with red in the lowest byte, and converts them to and from QColor.
 */
#pragma once
// COLORREF values (0x00BBGGRR) as the program stores them, and their Qt colours.

#include "wintypes.h"

#include <QColor>

constexpr COLORREF RGB(int r, int g, int b)
{
    // RGB(255, 128, 0) gives 0x000080FF; the masks keep an oversized component out of its
    // neighbours.
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c)
{
    return int(c & 0xFF);
}
constexpr int GetGValue(COLORREF c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c)
{
    return int((c >> 16) & 0xFF);
}

inline QColor ColorFromRef(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF RefFromColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}
