/*
 * Gives the kit's controls their colour arithmetic and their pixel-exact drawing: blended and
 * default skin colours, lines, frames, tiles, gradients, focus marks and greyed text. Colours
 * travel as COLORREF values with red in the lowest byte and become QColor only when painted. Lines
 * and frames are built from filled rectangles, so the painter's pen plays no part in them.
 * FillGradientRect also hands a result back through its rectangle argument.
 */
#include "kitsupport_p.h"

#include <QApplication>
#include <QPalette>
#include <cmath>

namespace KitPaint {

COLORREF Blend(COLORREF a, COLORREF b, int weight)
{
    COLORREF out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = int((a >> shift) & 0xFF);
        const int cb = int((b >> shift) & 0xFF);
        // floor rounds downwards for falling channels too: from 10 to 5 at weight 128 the step is
        // -2.5, taken as -3, which gives 7. Weight 0 gives a and weight 256 gives b.
        const int v = ca + int(std::floor(double(cb - ca) * weight / 256.0));
        out |= COLORREF(v & 0xFF) << shift;
    }
    return out;
}

COLORREF SkinColor(int n)
{
    static const COLORREF defaults[5] = {0xC2E6FF, 0xD3E8F9, 0x92A6DB, 0x003965, 0x727F9C};
    // Numbers count from 1; one outside 1 to 5 gets the first colour.
    return n >= 1 && n <= 5 ? defaults[n - 1] : defaults[0];
}

COLORREF ButtonFace()
{
    return Ref(QApplication::palette().color(QPalette::Button));
}

void Line(QPainter& p, int x1, int y1, int x2, int y2, COLORREF c)
{
    // The signs give the direction of each axis: -1, 0 or 1. When both are 0 the horizontal branch
    // below draws nothing.
    const int dx = (x2 > x1) - (x2 < x1);
    const int dy = (y2 > y1) - (y2 < y1);
    const QColor color = Color(c);
    if (dy == 0) {
        if (dx > 0)
            p.fillRect(QRect(x1, y1, x2 - x1, 1), color);
        else if (dx < 0)
            p.fillRect(QRect(x2 + 1, y1, x1 - x2, 1), color);
        return;
    }
    if (dx == 0) {
        if (dy > 0)
            p.fillRect(QRect(x1, y1, 1, y2 - y1), color);
        else
            p.fillRect(QRect(x1, y2 + 1, 1, y1 - y2), color);
        return;
    }
    // Stops as soon as either coordinate reaches its end, so a line that is not at 45 degrees ends
    // early: (0,0) to (5,3) draws three pixels.
    for (int x = x1, y = y1; x != x2 && y != y2; x += dx, y += dy)
        p.fillRect(QRect(x, y, 1, 1), color);
}

void Polyline(QPainter& p, std::initializer_list<QPoint> pts, COLORREF c)
{
    const QPoint* prev = nullptr;
    for (const QPoint& pt : pts) {
        if (prev)
            Line(p, prev->x(), prev->y(), pt.x(), pt.y(), c);
        prev = &pt;
    }
}

void FrameRect(QPainter& p, int l, int t, int r, int b, COLORREF c)
{
    if (r <= l || b <= t)
        return;
    const QColor color = Color(c);
    p.fillRect(QRect(l, t, r - l, 1), color);
    p.fillRect(QRect(l, b - 1, r - l, 1), color);
    // The sides run the full height and cover the corners a second time; in a frame one pixel wide
    // both fall on the same column.
    p.fillRect(QRect(l, t, 1, b - t), color);
    p.fillRect(QRect(r - 1, t, 1, b - t), color);
}

void Blt(QPainter& p, int x, int y, int w, int h, const QImage& skin, int sx, int sy, int sw, int sh, Rop rop)
{
    if (w <= 0 || h <= 0 || skin.isNull())
        return;
    const QPainter::CompositionMode old = p.compositionMode();
    switch (rop) {
    case Rop::Copy:
        p.setCompositionMode(QPainter::CompositionMode_Source);
        break;
    // With And, white skin pixels leave the target as it is and black ones clear it; with Or it is
    // the other way round. A mask and its picture can thus be laid down in two calls.
    case Rop::And:
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        break;
    case Rop::Or:
        p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        break;
    }
    p.drawImage(QRect(x, y, w, h), skin, QRect(sx, sy, sw, sh));
    p.setCompositionMode(old);
}

void FillGradientRect(QPainter& p, QRect& rect, COLORREF top, COLORREF bottom, int topPercent,
                      int bottomPercent)
{
    QRect area = rect;
    // Clipping narrows only the width that is painted. The vertical positions still come from the
    // whole rectangle, so the colours do not shift when just a part is repainted. With nothing
    // visible, the caller's rectangle stays unchanged.
    if (p.hasClipping())
        area &= p.clipBoundingRect().toAlignedRect();
    if (area.isEmpty())
        return;
    int l = rect.left(), t = rect.top(), r = rect.left() + rect.width(), b = rect.top() + rect.height();
    if (topPercent > 0) {
        const int band = (b - t) * std::min(topPercent, 95) / 100;
        FillRect(p, area.left(), t, area.left() + area.width(), t + band, top);
        t += band;
    }
    if (bottomPercent > 0) {
        // The bottom share is taken from what the top band left: of 200 rows, 10 and 10 percent
        // give 20 rows at the top and 18 at the bottom, and 162 remain.
        const int band = (b - t) * std::min(bottomPercent, 95) / 100;
        FillRect(p, area.left(), b - band, area.left() + area.width(), b, bottom);
        b -= band;
    }
    l = area.left();
    r = area.left() + area.width();
    // The caller gets back the area between the solid bands, with its left edge and width cut to
    // the visible part.
    rect = QRect(l, t, r - l, b - t);
    const int height = b - t;
    if (height <= 0)
        return;
    // 162 rows give a step of 5 and 33 strips, the last of them cut to 2 rows by the min below.
    const int step = std::max(1, height / 30);
    const int r1 = int(top & 0xFF), g1 = int((top >> 8) & 0xFF), b1 = int((top >> 16) & 0xFF);
    const int r2 = int(bottom & 0xFF), g2 = int((bottom >> 8) & 0xFF), b2 = int((bottom >> 16) & 0xFF);
    for (int y = t; y < b; y += step) {
        // Whole percentages measured at the strip's top edge: the last strip in that example
        // starts at row 160 and gets 98 percent, so the bottom colour itself is not reached.
        const int pct = (y - t) * 100 / height;
        const QColor c(r1 + (r2 - r1) * pct / 100, g1 + (g2 - g1) * pct / 100, b1 + (b2 - b1) * pct / 100);
        p.fillRect(QRect(l, y, r - l, std::min(step, b - y)), c);
    }
}

void DrawFocusRect(QPainter& p, const QRect& rect)
{
    if (rect.isEmpty())
        return;
    p.save();
    // XOR with white inverts a pixel, so drawing the same rectangle again removes the focus mark.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor white(255, 255, 255);
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    for (int x = l; x <= r; x += 2) {
        p.fillRect(QRect(x, t, 1, 1), white);
        if (b != t)
            p.fillRect(QRect(x, b, 1, 1), white);
    }
    for (int y = t + 2; y < b; y += 2) {
        p.fillRect(QRect(l, y, 1, 1), white);
        if (r != l)
            p.fillRect(QRect(r, y, 1, 1), white);
    }
    p.restore();
}

void DrawDisabledText(QPainter& p, const QRect& rect, int flags, const QString& text)
{
    const QPen old = p.pen();
    p.setPen(Qt::white);
    p.drawText(rect.translated(1, 1), flags, text);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawText(rect, flags, text);
    p.setPen(old);
}

QSize TextExtent(const QPainter& p, const QString& text)
{
    if (text.isEmpty())
        return {0, 0};
    return p.fontMetrics().boundingRect(QRect(0, 0, 10000, 10000), Qt::TextShowMnemonic, text).size();
}

} // namespace KitPaint
