/*
 * Draws a flat button and tracks hover and presses for its look. The mouse handlers keep
 * m_bToolHover and m_bAnyPressed up to date around the base class's own handling, and DrawItem
 * combines these with the item state and the cursor position. It paints from back to front: face,
 * icon, caption, focus rectangle, then the hover or sunken edge.
 */
#include "qztoolbutton.h"

#include "kitpaint.h"
#include "qzgroupframe.h"

#include <QCursor>

using KitPaint::Line;
using KitPaint::Polyline;
using KitPaint::SetPixel;

namespace {
constexpr int kMinSize = 13;
constexpr int kGradientBand = 20;
constexpr COLORREF kEdgeShadow = 0x96989C;
} // namespace

QZToolButton::QZToolButton(QWidget* parent) : QZButton(parent)
{
    m_nKind = KindTool;
    SetButtonFont(10, QStringLiteral("ＭＳ Ｐゴシック"), false);
}

bool QZToolButton::Create(const QString& caption, const QRect& rect, QWidget* parent, int id)
{
    // Each side grows on its own, with the top-left corner fixed: 5 x 30 becomes 13 x 30.
    const QRect sized(rect.topLeft(), rect.size().expandedTo(QSize(kMinSize, kMinSize)));
    return QZButton::Create(nullptr, caption, 0, sized, parent, id);
}

// Returns the former setting so that a caller can put it back; it does not repaint.
BOOL QZToolButton::SetHoverEdge(BOOL on)
{
    const BOOL previous = m_bHoverEdge;
    m_bHoverEdge = on;
    return previous;
}

// m_bCapture marks that the pointer is being followed. The first move after it was cleared reads
// the left button from the flags, so entering with the button held counts as pressed. A move
// outside clears it, and a repaint is asked for only when the hover state changes.
void QZToolButton::ToolMouseMove(unsigned flags, QPoint pt)
{
    if (!m_bCapture) {
        m_bCapture = true;
        m_bAnyPressed = (flags & MK_LBUTTON) != 0;
    }
    if (!InClient(pt)) {
        m_bCapture = false;
        if (m_bToolHover) {
            m_bToolHover = 0;
            update();
        }
        return;
    }
    if (!m_bToolHover) {
        // The pointer came in with the button already down, so the press is taken up again before
        // the hover look is set.
        if (m_bAnyPressed)
            PressAgain(pt);
        m_bToolHover = 1;
        update();
    }
}

void QZToolButton::OnMouseMove(unsigned flags, QPoint pt)
{
    ToolMouseMove(flags, pt);
    QZButton::OnMouseMove(flags, pt);
}

void QZToolButton::OnLButtonDown(unsigned flags, QPoint pt)
{
    if (TopLevelEnabled())
        m_bAnyPressed = 1;
    QZButton::OnLButtonDown(flags, pt);
}

void QZToolButton::OnLButtonUp(unsigned flags, QPoint pt)
{
    m_bAnyPressed = 0;
    QZButton::OnLButtonUp(flags, pt);
    // Flags of 0 say that no button is held, so hover is worked out afresh for the point of
    // release.
    ToolMouseMove(0, pt);
}

void QZToolButton::OnOtherButtonDown(unsigned flags, QPoint pt)
{
    Q_UNUSED(flags);
    Q_UNUSED(pt);
    // Only the look changes: the base class's left-button handling is not called, so no click
    // comes from this.
    m_bAnyPressed = 1;
    update();
}

void QZToolButton::OnOtherButtonUp(unsigned flags, QPoint pt)
{
    Q_UNUSED(flags);
    m_bAnyPressed = 0;
    OnMouseMove(0, pt);
    update();
}

bool QZToolButton::PressedLook(unsigned state) const
{
    // A press counts here only while the pointer hovers, so dragging off the button lifts it
    // unless the state says selected.
    return (state & ODS_SELECTED) || (m_bAnyPressed && m_bToolHover);
}

// Unframed, a solid face takes the background colour and not m_clrFill. Framed, the solid fill
// leaves two pixels for the two frame rings, and the corners come last because they paint over
// both fill and frame.
void QZToolButton::DrawFace(QPainter& dc, int w, int h) const
{
    const COLORREF back = BackColor();
    if (!m_bFramed) {
        if (m_bGradient) {
            QRect r(0, 0, w, h);
            FillGradientRect(&dc, r, m_clrFill, m_clrFill2, kGradientBand, kGradientBand);
        } else {
            KitPaint::FillRect(dc, 0, 0, w, h, back);
        }
        return;
    }
    if (m_bGradient) {
        QRect r(0, 0, w, h);
        FillGradientRect(&dc, r, m_clrFill, m_clrFill2, kGradientBand, kGradientBand);
    } else {
        KitPaint::FillRect(dc, 2, 2, w - 2, h - 2, m_clrFill);
    }
    KitPaint::FrameRect(dc, 0, 0, w, h, m_clrFrame);
    KitPaint::FrameRect(dc, 1, 1, w - 1, h - 1, m_clrFrame);
    PaintRoundedCorners(dc, w, h, back, m_clrFrame, m_clrFill, m_bGradient ? m_clrFill2 : m_clrFill);
}

void QZToolButton::DrawHover(QPainter& dc, int w, int h, int edgeEnd) const
{
    if (m_bFramed) {
        Polyline(dc, {QPoint(1, h - 3), QPoint(1, 1)}, 0xFFFFFF);
        Line(dc, 2, 1, w - 2, 1, 0xFFFFFF);
        Polyline(dc, {QPoint(w - 2, 2), QPoint(w - 2, h - 2), QPoint(1, h - 2)}, 0);
        Polyline(dc, {QPoint(w - 3, 2), QPoint(w - 3, h - 3), QPoint(1, h - 3)}, kEdgeShadow);
    } else if (m_bHoverEdge) {
        Polyline(dc, {QPoint(0, h - 1), QPoint(0, 0), QPoint(edgeEnd, 0)}, 0xFFFFFF);
        Polyline(dc, {QPoint(w - 1, 1), QPoint(w - 1, h - 1), QPoint(0, h - 1)}, 0);
    } else {
        dc.save();
        dc.setRenderHint(QPainter::Antialiasing, false);
        dc.setPen(ColorFromRef(m_clrFrame));
        dc.setBrush(Qt::NoBrush);
        dc.drawRoundedRect(QRect(1, 1, w - 3, h - 3), m_nRadius / 2.0, m_nRadius / 2.0);
        dc.restore();
    }
}

void QZToolButton::DrawSunken(QPainter& dc, int w, int h) const
{
    Polyline(dc, {QPoint(0, h - 1), QPoint(0, 0), QPoint(w - 1, 0)}, 0);
    Polyline(dc, {QPoint(w - 1, 1), QPoint(w - 1, h - 1), QPoint(1, h - 1)}, 0xFFFFFF);
}

// Icon and caption each give way by about half the icon's size, so the pair stays centred. With a
// 16 pixel wide icon on the left, e = (16 + 6) / 2 = 11: the icon goes to x - 11, the caption to x
// + 11, and 6 pixels lie between them. x and y come back without the shift, because DrawItem adds
// it to the caption itself.
void QZToolButton::PlaceIcon(QPainter& dc, int& x, int& y, QSize text, int shift, bool disabled,
                             CentredIcon centred) const
{
    if (m_hIcon.isNull())
        return;
    const int iw = m_szIcon.width(), ih = m_szIcon.height();
    const int g = (ih + 4) / 2;
    const int e = (iw + 6) / 2;
    int pos = m_nIconPos;
    if (centred == CentredIcon::BelowCaption && pos == 4)
        pos = 3;
    switch (pos) {
    case 0:
        DrawIconAt(dc, x - e + shift, m_ptCenter.y() - ih / 2 + shift, disabled);
        x += e;
        break;
    case 1:
        x -= e;
        DrawIconAt(dc, x + text.width() + 3 + shift, m_ptCenter.y() - ih / 2 + shift, disabled);
        break;
    case 2:
        DrawIconAt(dc, m_ptCenter.x() - iw / 2 + shift, y - g + shift, disabled);
        y += g;
        break;
    case 3:
        y -= g;
        DrawIconAt(dc, m_ptCenter.x() - iw / 2 + shift, y + text.height() + 2 + shift, disabled);
        break;
    default:
        DrawIconAt(dc, m_ptCenter.x() - iw / 2 + shift, m_ptCenter.y() - ih / 2 + shift, disabled);
        break;
    }
}

void QZToolButton::DrawItem(QPainter& dc, const QRect& item, unsigned state)
{
    const int w = item.width();
    const int h = item.height();
    const bool pressed = PressedLook(state);
    const bool disabled = state & ODS_DISABLED;
    const bool cursorIn = CursorInWindow();
    DrawFace(dc, w, h);

    // A hidden caption measures as 0 x 0, so x and y start at the centre point.
    const QSize text = m_bShowCaption ? KitPaint::TextExtent(dc, this->text()) : QSize(0, 0);
    int x = m_ptCenter.x() - text.width() / 2;
    int y = m_ptCenter.y() - text.height() / 2;
    const int shift = pressed ? 1 : 0;
    // Has to run before the caption is drawn, since it moves x and y.
    PlaceIcon(dc, x, y, text, shift, disabled, CentredIcon::Centred);
    if (m_bShowCaption)
        DrawCaption(dc, x + shift, y + shift, item, this->text(), disabled);

    if ((state & ODS_FOCUS) && !disabled && m_bFocusRect && !(m_bAnyPressed && cursorIn))
        KitPaint::DrawFocusRect(dc, QRect(3, 3, w - 6, h - 6));
    // Hover needs no press at all and the sunken edge needs one, so at most one of them is drawn.
    if (!pressed && !m_bAnyPressed && !disabled && cursorIn)
        DrawHover(dc, w, h, w);
    if ((pressed || m_bAnyPressed) && cursorIn)
        DrawSunken(dc, w, h);
}
