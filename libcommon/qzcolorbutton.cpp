/*
 * Draws a colour swatch with a raised or sunken edge and turns mouse input into a click that opens
 * the colour dialog. The press, release, move and leave handlers share the hover, button-down and
 * armed flags, which OnMouseMove keeps in step with the pointer and painting reads. The handlers
 * replace those of QAbstractButton, so a mouse click is emitted here and reaches OnClicked through
 * the same signal as the space bar.
 */
#include "qzcolorbutton.h"

#include "kitpaint.h"
#include "qzmemdc.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

QZColorButton::QZColorButton(QWidget* parent) : QAbstractButton(parent)
{
    // Without tracking, moves with no button held would not arrive and the hover state could not
    // start.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The system's own click (space bar, click()) opens the dialog too.
    connect(this, &QAbstractButton::clicked, this, &QZColorButton::OnClicked);
    m_rcClient = rect();
}

COLORREF QZColorButton::SetColor(COLORREF color)
{
    const COLORREF previous = m_color;
    m_color = color;
    repaint();
    return previous;
}

int QZColorButton::ShowModal()
{
    QColorDialog dialog(ColorFromRef(m_color), this);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    m_color = RefFromColor(dialog.selectedColor());
    repaint();
    return 1;
}

bool QZColorButton::PressedLook() const
{
    return isDown() || (m_bButtonDown && m_bHover);
}

void QZColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QZMemDC dc(&painter, rect());
    const int w = width(), h = height();
    dc.fillRect(QRect(0, 0, w, h), ColorFromRef(m_color));
    KitPaint::Polyline(dc, {QPoint(0, h - 1), QPoint(0, 0), QPoint(w, 0)}, 0xFFFFFF);
    KitPaint::Polyline(dc, {QPoint(w - 1, 1), QPoint(w - 1, h - 1), QPoint(0, h - 1)}, 0);
    const bool pointerIn = rect().contains(mapFromGlobal(QCursor::pos())) || m_bHover;
    // Swapping the black and white edges makes the swatch look sunken; with the pointer outside it
    // stays raised even while the button is held.
    if ((PressedLook() || m_bButtonDown) && pointerIn) {
        KitPaint::Polyline(dc, {QPoint(0, h - 1), QPoint(0, 0), QPoint(w - 1, 0)}, 0);
        KitPaint::Polyline(dc, {QPoint(w - 1, 1), QPoint(w - 1, h - 1), QPoint(1, h - 1)}, 0xFFFFFF);
    }
}

void QZColorButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    m_rcClient = rect();
}

void QZColorButton::OnMouseMove(bool leftHeld, QPoint pt)
{
    if (!m_bCapture) {
        m_bCapture = true;
        m_bButtonDown = leftHeld;
    }
    // Dropping m_bCapture makes the next move read the button state afresh, so dragging off and
    // back presses the button again.
    if (!m_rcClient.contains(pt)) {
        m_bCapture = false;
        setDown(false);
        if (m_bHover) {
            m_bHover = 0;
            repaint();
        }
        return;
    }
    if (!m_bHover) {
        if (m_bButtonDown) {
            // Coming back with the button held presses it again.
            m_bCapture = true;
            setDown(true);
            m_bClickArmed = 1;
        }
        m_bHover = 1;
        repaint();
    }
}

void QZColorButton::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->buttons() & Qt::LeftButton, event->position().toPoint());
}

void QZColorButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    // With a button held, the moves themselves report the exit. Otherwise (-1, -1), a point
    // outside the client area, takes OnMouseMove through its leaving branch.
    if (QApplication::mouseButtons() == Qt::NoButton)
        OnMouseMove(false, QPoint(-1, -1));
}

void QZColorButton::mousePressEvent(QMouseEvent* event)
{
    m_bButtonDown = 1;
    m_bCapture = true;
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        setDown(true);
        m_bClickArmed = 1;
    }
    repaint();
}

void QZColorButton::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    m_bButtonDown = 0;
    m_bCapture = false;
    setDown(false);
    if (event->button() == Qt::LeftButton) {
        const bool click = m_bClickArmed && m_rcClient.contains(pt);
        m_bClickArmed = 0;
        // The click is posted: the button opens the dialog first, then the owner reads the colour.
        if (click)
            QTimer::singleShot(0, this, [this] { emit clicked(false); });
    }
    // Hover stays on for a release inside and ends for one outside.
    OnMouseMove(false, pt);
    repaint();
}

void QZColorButton::OnClicked()
{
    ShowModal();
}
