#pragma once
// A flat tool button without skin: optional rounded double frame, solid or gradient face, hover outline
// or raised edge, sunken look while pressed. Middle and right presses show the pressed look but never click.

#include "qzbutton.h"

class QZToolButton : public QZButton
{
    Q_OBJECT
public:
    explicit QZToolButton(QWidget* parent = nullptr);

    // No skin; the rectangle grows to at least 13 x 13.
    bool Create(const QString& caption, const QRect& rect, QWidget* parent, int id);

    void SetFocusRect(BOOL on) { m_bFocusRect = on; }
    BOOL SetHoverEdge(BOOL on);
    void SetFrameColor(COLORREF color) { m_clrFrame = color; }
    void SetFramed(BOOL on) { m_bFramed = on; }
    void SetFillColor(COLORREF color) { m_clrFill = color; }
    void SetFillColor2(COLORREF color) { m_clrFill2 = color; }
    void SetGradient(BOOL on) { m_bGradient = on; }

    void DrawItem(QPainter& dc, const QRect& item, unsigned state) override;

    BOOL m_bToolHover = 0;
    BOOL m_bAnyPressed = 0;
    BOOL m_bHoverEdge = 0;
    BOOL m_bFocusRect = 0;
    COLORREF m_clrFrame = 0;
    BOOL m_bFramed = 0;
    COLORREF m_clrFill = 0xFFFFFF;
    COLORREF m_clrFill2 = 0xFFFFFF;
    BOOL m_bGradient = 0;
    BOOL m_bShowCaption = 1;
    int m_nRadius = 7;

protected:
    void OnMouseMove(unsigned flags, QPoint pt) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnLButtonUp(unsigned flags, QPoint pt) override;
    void OnOtherButtonDown(unsigned flags, QPoint pt) override;
    void OnOtherButtonUp(unsigned flags, QPoint pt) override;
    void ToolMouseMove(unsigned flags, QPoint pt);

    bool PressedLook(unsigned state) const;
    // The face: framed double frame with rounded corners, or the unframed fill.
    void DrawFace(QPainter& dc, int w, int h) const;
    // The hover look for a button that is not pressed; `edgeEnd` is where the unframed raised edge ends.
    void DrawHover(QPainter& dc, int w, int h, int edgeEnd) const;
    void DrawSunken(QPainter& dc, int w, int h) const;
    // Where the icon goes when m_nIconPos asks for it centred alone.
    enum class CentredIcon
    {
        Centred,
        BelowCaption
    };
    // Draws the icon by m_nIconPos around the caption at (x, y) and moves the caption to make room.
    void PlaceIcon(QPainter& dc, int& x, int& y, QSize text, int shift, bool disabled,
                   CentredIcon centred) const;
};
