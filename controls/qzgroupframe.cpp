/*
 * Paints a panel with an optional two-pixel frame and softened corners, over a solid or gradient
 * face. The setters only change stored values, Redraw schedules a paint, and paintEvent then has
 * PaintFrame draw the whole panel from those values. PaintRoundedCorners needs nothing from the
 * class, but it must run after the face and frame because it overwrites single pixels of both.
 */
#include "qzgroupframe.h"

#include "kitpaint.h"
#include "qzmemdc.h"

#include <QPaintEvent>

using KitPaint::SetPixel;

void PaintRoundedCorners(QPainter& dc, int w, int h, COLORREF back, COLORREF frame, COLORREF topFill,
                         COLORREF bottomFill)
{
    // Measured from w and h, so a 100-pixel-wide panel gets its top right pixels at x = 99 and 98
    // in row 0 and x = 99 in row 1.
    for (const QPoint& p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(w - 1, 0), QPoint(w - 2, 0),
                            QPoint(w - 1, 1), QPoint(0, h - 1), QPoint(1, h - 1), QPoint(0, h - 2),
                            QPoint(w - 1, h - 1), QPoint(w - 2, h - 1), QPoint(w - 1, h - 2)})
        SetPixel(dc, p.x(), p.y(), back);
    // Two blend weights are used per end: 128 for the pixel diagonally inside the frame, such as
    // (2, 2), and 200 for its two neighbours. Top and bottom are mixed separately because a
    // gradient ends in another colour.
    const COLORREF top128 = BlendColor(frame, topFill, 128);
    const COLORREF top200 = BlendColor(frame, topFill, 200);
    const COLORREF bottom128 = BlendColor(frame, bottomFill, 128);
    const COLORREF bottom200 = BlendColor(frame, bottomFill, 200);
    SetPixel(dc, 2, 2, top128);
    SetPixel(dc, w - 3, 2, top128);
    for (const QPoint& p : {QPoint(3, 2), QPoint(2, 3), QPoint(w - 4, 2), QPoint(w - 3, 3)})
        SetPixel(dc, p.x(), p.y(), top200);
    SetPixel(dc, 2, h - 3, bottom128);
    SetPixel(dc, w - 3, h - 3, bottom128);
    for (const QPoint& p : {QPoint(3, h - 3), QPoint(2, h - 4), QPoint(w - 4, h - 3), QPoint(w - 3, h - 4)})
        SetPixel(dc, p.x(), p.y(), bottom200);
}

QZGroupFrame::QZGroupFrame(QWidget* parent) : QWidget(parent)
{
    // Qt does not erase the background for an opaque widget, so PaintFrame has to cover the full
    // area itself, also when no frame is shown.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QZGroupFrame::SetGradient(BOOL on, int topPercent, int bottomPercent)
{
    m_bGradient = on;
    m_nTopBand = topPercent;
    m_nBottomBand = bottomPercent;
}

void QZGroupFrame::Redraw(bool erase)
{
    Q_UNUSED(erase);
    // update() merges pending requests, so several setters followed by one call cost a single
    // repaint.
    update();
}

void QZGroupFrame::PaintFrame(QPainter& dc, int w, int h) const
{
    if (!m_bFramed) {
        if (m_bGradient)
            FillClientGradient(&dc, QRect(0, 0, w, h), m_clrFill, m_clrFill2, m_nTopBand, m_nBottomBand);
        else
            KitPaint::FillRect(dc, 0, 0, w, h, m_clrBack);
        return;
    }
    // The gradient spans the full area, including the border, so the frame lines have to be drawn
    // after it.
    if (m_bGradient)
        FillClientGradient(&dc, QRect(0, 0, w, h), m_clrFill, m_clrFill2, m_nTopBand, m_nBottomBand);
    else
        KitPaint::FillRect(dc, 2, 2, w - 2, h - 2, m_clrFill);
    KitPaint::FrameRect(dc, 0, 0, w, h, m_clrFrame);
    KitPaint::FrameRect(dc, 1, 1, w - 1, h - 1, m_clrFrame);
    PaintRoundedCorners(dc, w, h, m_clrBack, m_clrFrame, m_clrFill, m_bGradient ? m_clrFill2 : m_clrFill);
}

void QZGroupFrame::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QZMemDC dc(&painter, rect());
    // Only the clip follows the damaged area; the panel is still laid out from the full widget
    // size, or a partial repaint would put frame and corners in the wrong place. The buffer is
    // declared after the painter and is therefore destroyed before it.
    dc.SetClipRect(event->rect());
    PaintFrame(dc, width(), height());
}
