/*
 * Shows a dotted grip and resizes the top-level window when it is dragged. A press first asks the
 * window system to do the sizing; only if that is refused do the move and release handlers work,
 * from the pointer position and size saved at the press.
 */
#include "qzsizegrip.h"

#include "kitpaint.h"
#include "qzcommand.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {
constexpr COLORREF kDot = 0x777777;
const QPoint kDots[] = {{10, 2}, {10, 6}, {6, 6}, {10, 10}, {6, 10}, {2, 10}};
} // namespace

QZSizeGrip::QZSizeGrip(QWidget* parent) : QWidget(parent), m_clrBack(KitPaint::ButtonFace())
{
    setCursor(Qt::SizeFDiagCursor);
}

bool QZSizeGrip::Create(QWidget* parent, int id)
{
    if (!parent)
        return false;
    setParent(parent);
    SetDlgCtrlID(this, id);
    Reposition(nullptr);
    // Siblings that overlap the corner stay in front. The show() that follows is needed because
    // setParent hides a widget.
    lower();
    show();
    return true;
}

void QZSizeGrip::Reposition(const QRect* rect)
{
    const QRect area = rect ? *rect : (parentWidget() ? parentWidget()->rect() : QRect());
    setGeometry(area.x() + area.width() - kSize, area.y() + area.height() - kSize, kSize, kSize);
    update();
}

void QZSizeGrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    FillBackground(&p, m_clrBack);
    for (const QPoint& dot : kDots) {
        // The white highlight goes first so that the dark dot covers the pixel they share.
        p.fillRect(QRect(dot + QPoint(1, 1), QSize(2, 2)), Qt::white);
        p.fillRect(QRect(dot, QSize(2, 2)), ColorFromRef(kDot));
    }
}

void QZSizeGrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QWidget* target = window();
    if (target->windowHandle() && target->windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge))
        return;
    m_bSizing = true;
    m_ptStart = event->globalPosition().toPoint();
    m_szStart = target->size();
}

void QZSizeGrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bSizing)
        return;
    const QPoint delta = event->globalPosition().toPoint() - m_ptStart;
    // Measuring from the press, not from the last move, keeps the grip under the pointer after the
    // minimum size has held the window back.
    window()->resize((m_szStart + QSize(delta.x(), delta.y())).expandedTo(window()->minimumSize()));
}

void QZSizeGrip::mouseReleaseEvent(QMouseEvent*)
{
    m_bSizing = false;
}
