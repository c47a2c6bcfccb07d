/*
 * Draws a slider from skin cells and handles its mouse input, while QSlider keeps the range,
 * position and paging. ValueToX and XToValue convert between values and thumb centres; painting
 * and hit testing share ThumbRect, so the thumb is grabbed where it is seen. A press on the thumb
 * starts a drag, moves set the slider position, and the release ends it. The skin object has to
 * outlive the control, which points to its image.
 */
#include "qzsliderctrl.h"

#include "kitpaint.h"
#include "qzbutton.h"
#include "qzcommand.h"

#include <QMouseEvent>
#include <QPainter>

using KitPaint::Blt;
using KitPaint::Rop;

namespace {
constexpr int kThumbWidth = 11;
constexpr int kThumbHeight = 13;
constexpr int kThumbTop = 4;
constexpr int kSliderPressedX = 11;
constexpr int kSliderDisabledRow = 65;
constexpr int kChannelY = 66;
constexpr int kLeftCapX = 23;
constexpr int kSliceX = 24;
constexpr int kSliderRightCapX = 27;
constexpr int kFirstCentre = 15; // the thumb's centre at the lowest value
constexpr int kLastCentreFromRight = 16;
constexpr COLORREF kLeftEnd = 0x606060;
constexpr COLORREF kRightEnd = 0x909090;
} // namespace

QZSliderCtrl::QZSliderCtrl(QWidget* parent)
    : QSlider(Qt::Horizontal, parent), m_clrBack(KitPaint::ButtonFace())
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the widget any more; paintEvent must therefore fill all of it before it
    // checks for a skin.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool QZSliderCtrl::Create(QZSkinBitmap* skin, unsigned style, const QRect& rect, QWidget* parent, int id)
{
    m_pSkin = skin;
    m_hSkinDC = skin ? &skin->m_hDC : nullptr;
    QRect r = rect;
    if (style & TBS_VERT) {
        r.setWidth(kThickness);
        r.setHeight(std::max(r.height(), 16));
        m_bHorizontal = 0;
        setOrientation(Qt::Vertical);
    } else {
        r.setHeight(kThickness);
        r.setWidth(std::max(r.width(), 15));
        m_bHorizontal = 1;
    }
    if (m_clrBack == KitPaint::kParentPixel)
        m_clrBack = ParentPixel(parent, r.topLeft());
    CreateChild(this, parent, r, id);
    m_rcClient = QWidget::rect();
    return true;
}

void QZSliderCtrl::AttachSkin(QZSkinBitmap* skin, int thumbRow)
{
    // A negative row keeps the current thumb look.
    if (thumbRow >= 0)
        m_nThumbRow = thumbRow;
    m_pSkin = skin;
    m_hSkinDC = skin ? &skin->m_hDC : nullptr;
    if (orientation() == Qt::Vertical)
        resize(kThickness, std::max(height(), 15));
    else
        resize(std::max(width(), 15), kThickness);
    m_rcClient = rect();
    update();
}

void QZSliderCtrl::SetThumbRow(int row)
{
    m_nThumbRow = row;
    update();
}

void QZSliderCtrl::SetBkColor(COLORREF color)
{
    m_clrBack = color;
    update();
}

int QZSliderCtrl::ValueToX(int value) const
{
    const int span = maximum() - minimum();
    const int travel = width() - kFirstCentre - kLastCentreFromRight;
    // An empty range or a widget too narrow for any travel would otherwise lead to a division by
    // zero here or in XToValue.
    if (span <= 0 || travel <= 0)
        return kFirstCentre;
    const int v = std::clamp(value, minimum(), maximum()) - minimum();
    // Half the span is added to round to the nearest pixel. At width 131 the travel is 100, so
    // value 50 of 0..200 gives 15 + (5000 + 100) / 200 = 40.
    return kFirstCentre + int((qint64(v) * travel + span / 2) / span);
}

int QZSliderCtrl::XToValue(int x) const
{
    const int span = maximum() - minimum();
    const int travel = width() - kFirstCentre - kLastCentreFromRight;
    if (span <= 0 || travel <= 0)
        return minimum();
    // Positions beyond either end count as the end itself, so a drag past the channel stays at the
    // limit. With the figures above, x 40 gives offset 25 and value 50 again.
    const int offset = std::clamp(x - kFirstCentre, 0, travel);
    return minimum() + int((qint64(offset) * span + travel / 2) / travel);
}

QRect QZSliderCtrl::ThumbRect() const
{
    // sliderPosition() is used rather than value() because it follows the drag even when tracking
    // is off.
    return QRect(ValueToX(sliderPosition()) - kThumbWidth / 2, kThumbTop, kThumbWidth, kThumbHeight);
}

QPoint QZSliderCtrl::ThumbSource(bool pressed, bool enabled, int thumbRow)
{
    // Rows are 13 high, so a pressed thumb of row 2 is at (11, 26). The disabled thumb lies below
    // rows 0 to 4 and ignores the row.
    return {pressed ? kSliderPressedX : 0, enabled ? kThumbHeight * thumbRow : kSliderDisabledRow};
}

void QZSliderCtrl::resizeEvent(QResizeEvent* event)
{
    QSlider::resizeEvent(event);
    m_rcClient = rect();
}

void QZSliderCtrl::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const int w = width(), h = height();
    KitPaint::FillRect(dc, 0, 0, w, h, m_clrBack);
    if (!m_hSkinDC || m_hSkinDC->isNull())
        return;
    const QImage& skin = *m_hSkinDC;
    if (m_bHorizontal) {
        Blt(dc, 10, 9, 4, 5, skin, kLeftCapX, kChannelY, Rop::Copy);
        Blt(dc, w - 14, 9, 4, 5, skin, kSliderRightCapX, kChannelY, Rop::Copy);
        KitPaint::Line(dc, 9, 10, 9, 13, kLeftEnd);
        KitPaint::Line(dc, w - 10, 10, w - 10, 13, kRightEnd);
        Blt(dc, 14, 9, w - 25, 5, skin, kSliceX, kChannelY, 6, 5, Rop::Copy);
    } else {
        Blt(dc, 3, 6, 5, 4, skin, 32, kChannelY, Rop::Copy);
        Blt(dc, w - 8, h - 6, 4, 4, skin, 32, kChannelY + 5, Rop::Copy);
    }
    // Drawn before the thumb, which then covers the focus frame where the two meet.
    if (hasFocus())
        KitPaint::DrawFocusRect(dc, QRect(1, 0, w - 2, h - 2));
    const QRect thumb = ThumbRect();
    const int x = thumb.x() + thumb.width() / 2 - 5;
    const QPoint src = ThumbSource(isSliderDown(), isEnabled(), m_nThumbRow);
    // The mask cell sits beside the disabled thumb. AND has to precede OR, since it blacks out the
    // thumb's shape on the channel for the thumb's own colours.
    Blt(dc, x, kThumbTop, kThumbWidth, kThumbHeight, skin, kSliderPressedX, kSliderDisabledRow, Rop::And);
    Blt(dc, x, kThumbTop, kThumbWidth, kThumbHeight, skin, src.x(), src.y(), Rop::Or);
}

void QZSliderCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint pt = event->position().toPoint();
    const QRect thumb = ThumbRect();
    if (thumb.contains(pt)) {
        // Remembers how far from the thumb's centre it was grabbed. A press 3 pixels to the right
        // stores 3, which mouseMoveEvent subtracts again, so the thumb does not jump at the first
        // move.
        m_nDragOffset = pt.x() - (thumb.x() + thumb.width() / 2);
        setSliderDown(true);
        update();
    } else {
        // A press on the channel pages towards the press.
        triggerAction(pt.x() < thumb.x() ? SliderPageStepSub : SliderPageStepAdd);
    }
    event->accept();
}

void QZSliderCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setSliderPosition(XToValue(int(event->position().x()) - m_nDragOffset));
    event->accept();
}

void QZSliderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (isSliderDown()) {
        // Qt emits sliderReleased here and, with tracking off, only now takes the dragged position
        // over as the value.
        setSliderDown(false);
        update();
    }
    event->accept();
}
