#pragma once
// Small painting helpers shared by the kit's controls: COLORREF conversion, GDI-style lines and
// rectangles (end point excluded), skin blits with the AND/OR raster operations, the vertical gradient.
// The colour conversion, blending and gradient stand in for the application core's drawing helpers
// until those are available; they follow the same rules.

#include "wintypes.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace KitPaint {

// The marker colours: "not a colour, take the parent's pixel" and "the default skin colour".
constexpr COLORREF kParentPixel = 0x1000001;
constexpr COLORREF kDefaultSkin = 0x1000000;

inline QColor Color(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline COLORREF Ref(const QColor& c)
{
    return COLORREF(c.red()) | (COLORREF(c.green()) << 8) | (COLORREF(c.blue()) << 16);
}

// Per channel a + floor((b - a) * weight / 256), low 8 bits kept.
COLORREF Blend(COLORREF a, COLORREF b, int weight);

// The five skin colours' defaults.
COLORREF SkinColor(int n);
// The system button-face colour.
COLORREF ButtonFace();

// Fills (l, t, r, b) with r and b exclusive.
inline void FillRect(QPainter& p, int l, int t, int r, int b, COLORREF c)
{
    if (r > l && b > t)
        p.fillRect(QRect(l, t, r - l, b - t), Color(c));
}

// A one-pixel line from (x1, y1) towards (x2, y2), the end point not drawn; horizontal,
// vertical or diagonal at 45 degrees.
void Line(QPainter& p, int x1, int y1, int x2, int y2, COLORREF c);
// Lines through the points in turn, each segment's end point left to the next one.
void Polyline(QPainter& p, std::initializer_list<QPoint> pts, COLORREF c);
inline void SetPixel(QPainter& p, int x, int y, COLORREF c)
{
    p.fillRect(QRect(x, y, 1, 1), Color(c));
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

// The program's vertical gradient: solid bands (percent, at most 95) at the top and bottom, the rest
// in horizontal bands of height/30 (at least 1). The rectangle moves past the bands, as the original does.
void FillGradientRect(QPainter& p, QRect& rect, COLORREF top, COLORREF bottom, int topPercent,
                      int bottomPercent);

// The dotted focus rectangle (inverting every other pixel of the outline).
void DrawFocusRect(QPainter& p, const QRect& rect);

// A caption drawn greyed out (embossed), as for a disabled control.
void DrawDisabledText(QPainter& p, const QRect& rect, int flags, const QString& text);

// The text's extent in the painter's font, mnemonic '&' processed.
QSize TextExtent(const QPainter& p, const QString& text);

} // namespace KitPaint
