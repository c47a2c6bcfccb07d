#pragma once
// Small painting helpers shared by the kit and the common controls: GDI-style lines and rectangles (end point
// excluded), skin blits with the AND/OR raster operations, focus rectangles and greyed captions.

#include "drawhelpers.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace KitPaint {

// The marker "not a colour: take the parent's pixel under the control".
constexpr COLORREF kParentPixel = 0x1000001;

// The system button-face colour.
COLORREF ButtonFace();

// Fills (l, t, r, b) with r and b exclusive.
inline void FillRect(QPainter& p, int l, int t, int r, int b, COLORREF c)
{
    if (r > l && b > t)
        p.fillRect(QRect(l, t, r - l, b - t), ColorFromRef(c));
}

// A one-pixel line that leaves out its end point.
inline void Line(QPainter& p, int x1, int y1, int x2, int y2, COLORREF c)
{
    DrawLine(&p, x1, y1, x2, y2, c, PS_SOLID, 1);
}
// Lines through the points in turn, each segment's end point left to the next one.
void Polyline(QPainter& p, std::initializer_list<QPoint> pts, COLORREF c);
inline void SetPixel(QPainter& p, int x, int y, COLORREF c)
{
    p.fillRect(QRect(x, y, 1, 1), ColorFromRef(c));
}
// The outline of (l, t, r, b): the pixels l..r-1 and t..b-1, as a one-pixel pen draws it.
void FrameRect(QPainter& p, int l, int t, int r, int b, COLORREF c);

enum class Rop
{
    Copy,
    And,
    Or
};
// Copies a tile of the skin picture to (x, y), stretched to w x h when the sizes differ.
void Blt(QPainter& p, int x, int y, int w, int h, const QImage& skin, int sx, int sy, int sw, int sh,
         Rop rop);
inline void Blt(QPainter& p, int x, int y, int w, int h, const QImage& skin, int sx, int sy, Rop rop)
{
    Blt(p, x, y, w, h, skin, sx, sy, w, h, rop);
}

// The dotted focus rectangle (inverting every other pixel of the outline).
void DrawFocusRect(QPainter& p, const QRect& rect);

// A caption drawn greyed out (embossed), as for a disabled control.
void DrawDisabledText(QPainter& p, const QRect& rect, int flags, const QString& text);

// The text's extent in the painter's font, mnemonic '&' processed.
QSize TextExtent(const QPainter& p, const QString& text);

} // namespace KitPaint
