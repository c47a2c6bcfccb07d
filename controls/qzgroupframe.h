#pragma once
// A group frame turned into a rounded panel (double frame, solid or gradient face) that serves as the
// background of the controls lying on it. Owners keep it at the bottom of the z-order, so the controls on
// it are painted after it.

#include "wintypes.h"

#include <QWidget>

class QZGroupFrame : public QWidget
{
    Q_OBJECT
public:
    explicit QZGroupFrame(QWidget* parent = nullptr);

    // Each setter only stores; the owner repaints (Redraw).
    void SetBkColor(COLORREF color) { m_clrBack = color; }
    void SetFrameColor(COLORREF color) { m_clrFrame = color; }
    void SetFramed(BOOL on) { m_bFramed = on; }
    void SetFillColor(COLORREF color) { m_clrFill = color; }
    void SetFillColor2(COLORREF color) { m_clrFill2 = color; }
    void SetGradient(BOOL on, int topPercent, int bottomPercent);
    void Redraw(bool erase);

    // Paints the panel into a w x h area.
    void PaintFrame(QPainter& dc, int w, int h) const;

    COLORREF m_clrBack = 0xE3E3E3;
    COLORREF m_clrFrame = 0;
    BOOL m_bFramed = 1;
    COLORREF m_clrFill = 0xFFFFFF;
    COLORREF m_clrFill2 = 0;
    BOOL m_bGradient = 0;
    int m_nTopBand = 0;
    int m_nBottomBand = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The rounded corners of a double frame: the three outer pixels of each corner in `back`, the inner ones
// blended between the frame and the face (`topFill` above, `bottomFill` below).
void PaintRoundedCorners(QPainter& dc, int w, int h, COLORREF back, COLORREF frame, COLORREF topFill,
                         COLORREF bottomFill);
