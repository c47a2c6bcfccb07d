/*
 * Paints outlines, skin tiles, focus marks and greyed text pixel by pixel on a QPainter, and
 * measures captions. The functions hold no state of their own, and those that change the painter's
 * pen or composition mode put it back before returning.
 */
#include "kitpaint.h"

#include <QApplication>
#include <QPalette>

namespace KitPaint {

COLORREF ButtonFace()
{
    return RefFromColor(QApplication::palette().color(QPalette::Button));
}

void Polyline(QPainter& p, std::initializer_list<QPoint> pts, COLORREF c)
{
    // Points into the caller's list, which outlives the loop. The last point stays undrawn unless
    // the outline is closed by repeating the first point, whose pixel the first segment has
    // already set.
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
    const QColor color = ColorFromRef(c);
    p.fillRect(QRect(l, t, r - l, 1), color);
    p.fillRect(QRect(l, b - 1, r - l, 1), color);
    p.fillRect(QRect(l, t, 1, b - t), color);
    p.fillRect(QRect(r - 1, t, 1, b - t), color);
}

void Blt(QPainter& p, int x, int y, int w, int h, const QImage& skin, int sx, int sy, int sw, int sh, Rop rop)
{
    if (w <= 0 || h <= 0 || skin.isNull())
        return;
    // The raster modes would otherwise stay on the painter and affect whatever the caller draws
    // next.
    const QPainter::CompositionMode old = p.compositionMode();
    switch (rop) {
    case Rop::Copy:
        p.setCompositionMode(QPainter::CompositionMode_Source);
        break;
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

void DrawFocusRect(QPainter& p, const QRect& rect)
{
    if (rect.isEmpty())
        return;
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor white(255, 255, 255);
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    for (int x = l; x <= r; x += 2) {
        p.fillRect(QRect(x, t, 1, 1), white);
        // On a one-row rectangle top and bottom are the same pixels, and inverting them twice
        // would erase the dots.
        if (b != t)
            p.fillRect(QRect(x, b, 1, 1), white);
    }
    // Starts at t + 2 because the top row has already inverted the corner at t, and stops before b
    // for the same reason.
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
    // The white copy goes first, one pixel down and right, so that the grey text lies over it and
    // leaves a light edge.
    p.setPen(Qt::white);
    p.drawText(rect.translated(1, 1), flags, text);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawText(rect, flags, text);
    p.setPen(old);
}

QSize TextExtent(const QPainter& p, const QString& text)
{
    // The large rectangle below leaves room for long captions, so the size follows from the text
    // and not from a limit on width.
    if (text.isEmpty())
        return {0, 0};
    return p.fontMetrics().boundingRect(QRect(0, 0, 10000, 10000), Qt::TextShowMnemonic, text).size();
}

} // namespace KitPaint
