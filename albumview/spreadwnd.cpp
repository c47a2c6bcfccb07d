/*
 * Paints the grey book around its two page canvases and gives the canvases their places. A resize
 * runs the base class first and then PlacePages, which takes both rectangles from
 * SpreadRules::PageRects. Painting goes from back to front: background, cover frame, outlines with
 * their corner pixels, and last the stacked page edges, so a later step covers an earlier one. The
 * spread, the page count and the canvas pointers are public members set from outside, and a null
 * canvas is skipped.
 */
#include "spreadwnd.h"

#include "colorref.h"
#include "paintalbum.h"
#include "spreadrules.h"

#include <QPainter>
#include <QResizeEvent>

namespace {

// COLORREF holds blue in the high byte and red in the low one: 0x3C4347 is red 47, green 43, blue
// 3C.
constexpr COLORREF kOuterLine = 0x707070;
constexpr COLORREF kOuterCorner = 0xA8AFB4;
constexpr COLORREF kInnerLine = 0x3C4347;
constexpr COLORREF kInnerCorner = 0x6A7277;
constexpr COLORREF kEdgeDark = 0x595959;
constexpr COLORREF kEdgeLight = 0xD7D7D7;
constexpr COLORREF kEdgeEnd = 0x3E3E3E;
constexpr COLORREF kEdgeCorner = 0x9C9C9C;
constexpr int kWhiteBand = 4;
constexpr int kEdgeLines = 3;

void Pixel(QPainter& dc, int x, int y, COLORREF colour)
{
    dc.fillRect(x, y, 1, 1, ColorFromRef(colour));
}

// A one-pixel outline just inside r.
void Outline(QPainter& dc, const QRect& r, COLORREF colour)
{
    dc.setPen(ColorFromRef(colour));
    dc.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1 on
    // both far sides.
    dc.drawRect(r.adjusted(0, 0, -1, -1));
}

} // namespace

CSpreadWnd::CSpreadWnd(QWidget* parent) : CBackWnd(parent)
{
    m_clrTop = BookColour;
    m_bInSplitter = 0;
}

void CSpreadWnd::PlacePages()
{
    QRect left, right;
    SpreadRules::PageRects(size(), &left, &right);
    if (m_pLeft) {
        m_pLeft->setGeometry(left);
        m_pLeft->Redraw(nullptr);
    }
    if (m_pRight) {
        m_pRight->setGeometry(right);
        m_pRight->Redraw(nullptr);
    }
}

void CSpreadWnd::resizeEvent(QResizeEvent* event)
{
    CBackWnd::resizeEvent(event);
    PlacePages();
}

void CSpreadWnd::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    OnEraseBkgnd(dc);
    if (m_nSpread == 0 && m_pRight) {
        const QRect page = m_pRight->geometry();
        // Both frames lie outside the canvas, since the canvas is a child widget and would cover
        // anything painted beneath it.
        Outline(dc, page.adjusted(-1, -1, 1, 1), 0x000000);
        Outline(dc, page.adjusted(-2, -2, 2, 2), BookColour);
    }
    const QRect book = rect();
    Outline(dc, book, kOuterLine);
    for (const QPoint& corner : {book.topLeft(), book.topRight(), book.bottomLeft(), book.bottomRight()})
        Pixel(dc, corner.x(), corner.y(), kOuterCorner);
    const QRect inner = book.adjusted(1, 1, -1, -1);
    Outline(dc, inner, kInnerLine);
    // Two pixels in from the inner outline, so the first of these corner pixels is at (3, 3).
    const QRect in2 = inner.adjusted(2, 2, -2, -2);
    for (const QPoint& corner : {in2.topLeft(), in2.topRight(), in2.bottomLeft(), in2.bottomRight()})
        Pixel(dc, corner.x(), corner.y(), kInnerCorner);
    if (m_pLeft && SpreadRules::HasPagesBefore(m_nSpread))
        DrawPageEdges(dc, m_pLeft->geometry(), true);
    if (m_pRight && SpreadRules::HasPagesAfter(m_nSpread, m_nPageCount))
        DrawPageEdges(dc, m_pRight->geometry(), false);
}

void CSpreadWnd::DrawPageEdges(QPainter& dc, const QRect& canvas, bool toLeft) const
{
    const int top = canvas.top();
    const int bottom = canvas.bottom();
    // x of the n-th column away from the canvas (0 touches it).
    auto column = [&](int n) { return toLeft ? canvas.left() - 1 - n : canvas.right() + 1 + n; };
    // Seven columns in all: 0 to 3 white, 4 to 6 lines, which fits the 12-pixel margin.
    const int width = kWhiteBand + kEdgeLines;
    const int nearX = column(0);
    const int farX = column(width - 1);
    const QRect strip(std::min(nearX, farX), top, width, bottom - top + 1);
    dc.fillRect(QRect(std::min(column(0), column(kWhiteBand - 1)), top, kWhiteBand, strip.height()),
                Qt::white);
    const COLORREF lines[kEdgeLines] = {kEdgeDark, kEdgeLight, kEdgeDark}; // from the outermost in
    for (int i = 0; i < kEdgeLines; ++i) {
        // i = 0 gives column 6, the outermost, and i = 2 gives column 4, next to the white band.
        const int x = column(width - 1 - i);
        const int from = i == 0 ? top + 1 : top;
        const int to = i == 0 ? bottom - 1 : bottom;
        dc.fillRect(QRect(x, from, 1, to - from + 1), ColorFromRef(lines[i]));
    }
    // The end rows go over the columns and the corner pixels over the end rows; another order
    // would hide them.
    dc.fillRect(QRect(strip.left(), top, strip.width(), 1), ColorFromRef(kEdgeEnd));
    dc.fillRect(QRect(strip.left(), bottom, strip.width(), 1), ColorFromRef(kEdgeEnd));
    Pixel(dc, farX, top, kEdgeCorner);
    Pixel(dc, farX, bottom, kEdgeCorner);
}
