/*
 * Lets the user drag a bar between dialog controls and then moves or resizes those controls to
 * match. SetWindow places the bar, and AddControl afterwards measures each control's distance from
 * the bar's geometry at that moment, so the order of the two calls matters. During a drag only a
 * rubber-band frame moves; on release ExitResize places the bar, MoveControls applies the stored
 * distances and the moved signal follows. Geometry and drag positions are in the parent's
 * coordinates.
 */
#include "qzdlgsplitter.h"

#include "kitpaint.h"
#include "qzcommand.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

namespace {

constexpr COLORREF kGripDark = 0x606060;
constexpr int kGripMarks = 14;
constexpr int kGripStep = 5;
constexpr int kGripLead = 35;
constexpr int kCloseThickness = 12;
constexpr int kPlainThickness = 5;
constexpr COLORREF kButtonFace = 0xC8D0D4;
constexpr COLORREF kDark = 0x404040;
constexpr COLORREF kMid = 0xA0A0A0;

// Edges with exclusive right and bottom.
int Right(const QRect& r)
{
    return r.x() + r.width();
}
int Bottom(const QRect& r)
{
    return r.y() + r.height();
}

} // namespace

QZDlgSplitterButton::QZDlgSplitterButton(QWidget* parent) : QAbstractButton(parent)
{
    // Clicking the close button leaves the keyboard focus where it was in the dialog.
    setFocusPolicy(Qt::NoFocus);
}

// The edges and the cross are drawn from (0, 0) and not from the item's corner, so the item has to
// start at the origin, as rect() does.
void QZDlgSplitterButton::DrawItem(QPainter& dc, const QRect& item, bool pressed, bool disabled) const
{
    const int right = Right(item) - 1, bottom = Bottom(item) - 1;
    dc.fillRect(item, ColorFromRef(kButtonFace));
    if (!pressed) {
        KitPaint::Polyline(dc, {QPoint(0, bottom - 1), QPoint(0, 0), QPoint(right - 1, 0)}, 0xFFFFFF);
        KitPaint::Polyline(dc, {QPoint(0, bottom - 1), QPoint(right - 1, bottom - 1), QPoint(right - 1, -1)},
                           kDark);
        KitPaint::Polyline(dc, {QPoint(1, bottom - 2), QPoint(right - 2, bottom - 2), QPoint(right - 2, 0)},
                           kMid);
    } else {
        KitPaint::Polyline(dc, {QPoint(0, bottom), QPoint(0, 0), QPoint(right, 0)}, kDark);
        KitPaint::Polyline(dc, {QPoint(1, bottom), QPoint(right, bottom), QPoint(right, 0)}, 0xFFFFFF);
    }
    // A pressed button shifts its cross one pixel right and down. Each diagonal is drawn twice,
    // one pixel apart, to thicken it.
    const int s = pressed ? 1 : 0;
    dc.save();
    dc.setPen(QPen(ColorFromRef(disabled ? kMid : 0), 1));
    dc.drawLine(s + 3, s + 3, s + 8, s + 8);
    dc.drawLine(s + 4, s + 3, s + 9, s + 8);
    dc.drawLine(s + 3, s + 7, s + 8, s + 2);
    dc.drawLine(s + 4, s + 7, s + 9, s + 2);
    dc.restore();
}

void QZDlgSplitterButton::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    DrawItem(dc, rect(), isDown(), !isEnabled());
}

QZDlgSplitter::QZDlgSplitter(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QZDlgSplitter::~QZDlgSplitter() = default;

void QZDlgSplitter::SetClose(BOOL on)
{
    m_bClose = on;
    m_nVertThickness = m_nHorzThickness = on ? kCloseThickness : kPlainThickness;
}

// Without apply only the parent, the top and bottom neighbours and the cursor are set, and the bar
// keeps its geometry. m_bVertical has to be set before the call, because it decides the cursor and
// the layout.
void QZDlgSplitter::SetWindow(QWidget* parent, QWidget* left, QWidget* right, QWidget* top, QWidget* bottom,
                              int leftGap, int rightGap, int topGap, int bottomGap, BOOL apply)
{
    m_pParent = parent;
    m_pTop = top;
    m_pBottom = bottom;
    if (parent && parentWidget() != parent)
        setParent(parent);
    setCursor(m_bVertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    if (!apply || !parent)
        return;
    const QRect client = parent->rect();
    // With a left neighbour at x 10 that is 100 wide and a leftGap of 4, the bar starts at 114. A
    // vertical bar does not use r, and a horizontal one does not use b, since the thickness gives
    // that side.
    const int l = (left ? Right(left->geometry()) : client.x()) + leftGap;
    const int r = (right ? right->geometry().x() : Right(client)) - rightGap;
    const int t = (top ? Bottom(top->geometry()) : client.y()) + topGap;
    const int b = (bottom ? bottom->geometry().y() : Bottom(client)) - bottomGap;
    if (m_bVertical)
        setGeometry(l, t, m_nVertThickness, b - t);
    else
        setGeometry(l, t, r - l, m_nHorzThickness);
    // Qt hides a widget when its parent changes, so the bar has to be shown again.
    show();
    // The button is created once, at the first apply with closing switched on; later calls only
    // place it and show or hide it.
    if (m_bClose && !m_closeButton) {
        m_closeButton = new QZDlgSplitterButton(this);
        m_closeButton->setText(QStringLiteral("x"));
        SetDlgCtrlID(m_closeButton, kCloseButtonId);
        connect(m_closeButton, &QAbstractButton::clicked, this, &QZDlgSplitter::OnCloseButton);
    }
    if (m_closeButton) {
        PlaceCloseButton();
        m_closeButton->setVisible(m_bClose);
    }
}

int QZDlgSplitter::AddControl(QWidget* control, int flags, int minSize)
{
    if (!control)
        return 1;
    // One control per side limits the drag: a later one with a minimum size replaces the earlier
    // one, and a negative size leaves the limits alone.
    if (minSize >= 0) {
        const bool near = m_bVertical ? (flags & DLGSPLIT_LEFT) : (flags & DLGSPLIT_ABOVE);
        (near ? m_pNearControl : m_pFarControl) = control;
        (near ? m_nNearLimit : m_nFarLimit) = minSize;
    }
    const QRect bar = geometry();
    const QRect c = control->geometry();
    Control entry;
    entry.control = control;
    entry.flags = flags;
    // Distances are signed and run between facing edges. For a bar at x 200, 5 wide, a left
    // control ending at 196 stores -4 and a right control starting at 209 stores 4. A control
    // without a left, right or above flag counts as below the bar.
    if (flags & DLGSPLIT_LEFT)
        entry.distanceX = Right(c) - bar.x();
    else if (flags & DLGSPLIT_RIGHT)
        entry.distanceX = c.x() - Right(bar);
    else if (flags & DLGSPLIT_ABOVE)
        entry.distanceY = Bottom(c) - bar.y();
    else
        entry.distanceY = c.y() - Bottom(bar);
    m_controls.push_back(entry);
    return 1;
}

void QZDlgSplitter::MoveControls(BOOL repaint)
{
    const QRect bar = geometry();
    for (const Control& entry : m_controls) {
        // The QPointer turns null when a control is destroyed, so its entry is skipped.
        if (!entry.control)
            continue;
        const QRect c = entry.control->geometry();
        int l = c.x(), t = c.y(), r = Right(c), b = Bottom(c);
        const bool moveOnly = entry.flags & DLGSPLIT_MOVEONLY;
        // Continuing the example, a bar dropped at x 150 gives a new right edge of 146. A control
        // spanning 10 to 196 shrinks to 10 to 146, while a move-only one keeps its width of 186
        // and goes to -40. Without move-only, the far edge stays put and max or min stops the size
        // from turning negative.
        if (entry.flags & DLGSPLIT_LEFT) {
            const int newRight = bar.x() + entry.distanceX;
            if (moveOnly)
                l += newRight - r;
            r = moveOnly ? newRight : std::max(newRight, l);
        } else if (entry.flags & DLGSPLIT_RIGHT) {
            const int newLeft = Right(bar) + entry.distanceX;
            if (moveOnly)
                r += newLeft - l;
            l = moveOnly ? newLeft : std::min(newLeft, r);
        } else if (entry.flags & DLGSPLIT_ABOVE) {
            const int newBottom = bar.y() + entry.distanceY;
            if (moveOnly)
                t += newBottom - b;
            b = moveOnly ? newBottom : std::max(newBottom, t);
        } else {
            const int newTop = Bottom(bar) + entry.distanceY;
            if (moveOnly)
                b += newTop - t;
            t = moveOnly ? newTop : std::min(newTop, b);
        }
        entry.control->setGeometry(l, t, r - l, b - t);
        if (repaint)
            entry.control->update();
    }
}

// The near control's start plus its minimum raises the low end; the far control's end less its
// minimum lowers the high end. In a client 400 wide, a near control at 10 with minimum 50 and a
// far one ending at 390 with minimum 80 give 60 to 310.
void QZDlgSplitter::DragRange(int& low, int& high) const
{
    const QWidget* parent = m_pParent ? m_pParent.data() : parentWidget();
    const QRect client = parent ? parent->rect() : QRect();
    low = m_bVertical ? client.x() : client.y();
    high = m_bVertical ? Right(client) : Bottom(client);
    if (m_pNearControl) {
        const QRect c = m_pNearControl->geometry();
        low = std::max(low, (m_bVertical ? c.x() : c.y()) + m_nNearLimit);
    }
    if (m_pFarControl) {
        const QRect c = m_pFarControl->geometry();
        high = std::min(high, (m_bVertical ? Right(c) : Bottom(c)) - m_nFarLimit);
    }
}

QPoint QZDlgSplitter::Confine(QPoint pt) const
{
    // The pointer is kept inside the range the limits leave, as the cursor clipping does.
    int low = 0, high = 0;
    DragRange(low, high);
    // The high end is exclusive, so 60 to 310 keeps the pointer within 60 to 309. If the limits
    // cross, the inner max pins the pointer to low and keeps the bounds valid for std::clamp.
    if (m_bVertical)
        pt.setX(std::clamp(pt.x(), low, std::max(low, high - 1)));
    else
        pt.setY(std::clamp(pt.y(), low, std::max(low, high - 1)));
    return pt;
}

bool QZDlgSplitter::InCloseEnd(QPoint pt) const
{
    if (!m_bClose)
        return false;
    return m_bVertical ? pt.y() < kCloseEnd : pt.x() >= width() - kCloseEnd;
}

void QZDlgSplitter::mousePressEvent(QMouseEvent* event)
{
    const QPoint inParent = mapToParent(event->position().toPoint());
    // Pressing another mouse button during a drag cancels it.
    if (event->button() != Qt::LeftButton) {
        if (m_bDragging)
            ExitResize(inParent, true);
        return;
    }
    if (InCloseEnd(event->position().toPoint()))
        return;
    m_bDragging = true;
    m_rcLast = QRect();
    // The frame and the final place are both this rectangle plus the pointer's travel, so the bar
    // does not jump to the pointer when grabbed off its edge.
    m_rcStart = geometry();
    m_ptStart = Confine(inParent);
    DrawBar(m_ptStart);
}

void QZDlgSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging)
        DrawBar(Confine(mapToParent(event->position().toPoint())));
}

void QZDlgSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bDragging)
        ExitResize(Confine(mapToParent(event->position().toPoint())), false);
}

void QZDlgSplitter::DrawBar(QPoint pt)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // The frame is a child of the parent and not of the bar, whose area would clip it as soon as
    // it moved away.
    if (!m_pFrame)
        m_pFrame = new QRubberBand(QRubberBand::Rectangle, parent);
    if (!m_bDragging) {
        m_pFrame->hide();
        m_rcLast = QRect();
        return;
    }
    QRect frame = m_rcStart;
    if (m_bVertical) {
        frame.translate(pt.x() - m_ptStart.x(), 0);
        // A frame thicker than 3 loses a pixel on each side, so a bar of 5 shows a frame of 3.
        if (frame.width() > 3)
            frame.adjust(1, 0, -1, 0);
    } else {
        frame.translate(0, pt.y() - m_ptStart.y());
        if (frame.height() > 3)
            frame.adjust(0, 1, 0, -1);
    }
    m_pFrame->setGeometry(frame);
    m_pFrame->show();
    m_rcLast = frame;
}

void QZDlgSplitter::ExitResize(QPoint pt, bool cancel)
{
    // The flag is cleared before DrawBar, which then hides the frame. A cancelled drag needs no
    // undoing, because the bar and the controls have not moved yet.
    m_bDragging = false;
    DrawBar(pt);
    if (cancel)
        return;
    QRect placed = m_rcStart;
    if (m_bVertical)
        placed.translate(pt.x() - m_ptStart.x(), 0);
    else
        placed.translate(0, pt.y() - m_ptStart.y());
    setGeometry(placed);
    // The controls move before the signal, so a receiver sees the final layout.
    MoveControls(true);
    emit moved(GetDlgCtrlID(this));
}

void QZDlgSplitter::OnCloseButton()
{
    emit closeClicked(GetDlgCtrlID(this));
}

void QZDlgSplitter::PlaceCloseButton()
{
    if (!m_bClose || !m_closeButton)
        return;
    // The button's length along the bar comes from the other direction's thickness; as both are
    // equal it is about square. On a horizontal bar 300 wide with thickness 12 it starts at 287,
    // inside the last 14 pixels where a press starts no drag.
    if (m_bVertical)
        m_closeButton->setGeometry(0, 1, width(), m_nHorzThickness);
    else
        m_closeButton->setGeometry(width() - 1 - m_nVertThickness, 0, m_nVertThickness, height());
}

void QZDlgSplitter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceCloseButton();
}

void QZDlgSplitter::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), ColorFromRef(m_clrBar));
    const int cx = width() / 2, cy = height() / 2;
    for (int i = 0; i < kGripMarks; ++i) {
        // For a vertical bar 200 high, the 14 marks start at 65 and end at 130.
        const int along = (m_bVertical ? cy : cx) - kGripLead + kGripStep * i;
        const QPoint white = m_bVertical ? QPoint(cx, along) : QPoint(along, cy);
        dc.fillRect(QRect(white, QSize(2, 2)), Qt::white);
        dc.fillRect(QRect(white - QPoint(1, 1), QSize(2, 2)), ColorFromRef(kGripDark));
    }
}
