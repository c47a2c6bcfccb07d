/*
 * Draws a progress bar and turns its range and position into a fill width and a percentage. The
 * control keeps a pointer to the image inside the caller's QZSkinBitmap, so that object has to
 * outlive it. The setters store their value and call update(); paintEvent then asks FillWidth and
 * PercentText for the current figures. SetRange32 and SetPos keep the position between the limits,
 * which FillWidth relies on.
 */
#include "qzprogressctrl.h"

#include "kitpaint.h"
#include "qzbutton.h"
#include "qzcommand.h"

#include <QPainter>

using KitPaint::Blt;
using KitPaint::Rop;

namespace {
constexpr int kBarHeight = 14;
constexpr int kWindowHeight = 16;
constexpr int kCapWidth = 10;
constexpr int kFrameX = 10;
constexpr int kLeftCapY = 0;
constexpr int kRightCapY = 14;
constexpr int kSliceY = 28;
constexpr int kLeftMaskY = 42;
constexpr int kRightMaskY = 56;
constexpr COLORREF kFillEnd = 0x808080;
} // namespace

QZProgressCtrl::QZProgressCtrl(QWidget* parent) : QWidget(parent), m_clrBack(KitPaint::ButtonFace())
{
    MakeFont(&m_font, QStringLiteral("ＭＳ ゴシック"), 8, true, false);
    m_font.setPixelSize(10);
    // Qt no longer erases behind the widget, so paintEvent has to fill the whole area itself, even
    // without a skin.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool QZProgressCtrl::Create(QZSkinBitmap* skin, unsigned style, const QRect& rect, QWidget* parent, int id)
{
    m_pSkin = skin;
    m_hSkinDC = skin ? &skin->m_hDC : nullptr;
    QRect r = rect;
    if (style & PBS_VERTICAL) {
        r.setWidth(14);
        r.setHeight(std::max(r.height(), 16));
        m_bHorizontal = 0;
    } else {
        r.setHeight(kBarHeight);
        r.setWidth(std::max(r.width(), 15));
        m_bHorizontal = 1;
    }
    if (m_clrBack == KitPaint::kParentPixel)
        m_clrBack = ParentPixel(parent, r.topLeft());
    // Created windows are always 16 high: a horizontal bar has two rows of background under its skin.
    r.setHeight(kWindowHeight);
    CreateChild(this, parent, r, id);
    m_rcClient = QWidget::rect();
    return true;
}

void QZProgressCtrl::AttachSkin(QZSkinBitmap* skin, int barRow)
{
    if (barRow >= 0)
        m_nBarRow = barRow;
    m_pSkin = skin;
    m_hSkinDC = skin ? &skin->m_hDC : nullptr;
    if (m_bHorizontal)
        resize(std::max(width(), 15), kBarHeight);
    else
        resize(14, std::max(height(), 15));
    // Set directly because Qt holds back the resize event of a hidden widget until it is shown.
    m_rcClient = rect();
    update();
}

void QZProgressCtrl::SetBkColor(COLORREF color)
{
    m_clrBack = color;
    update();
}

void QZProgressCtrl::ShowPercent(BOOL show)
{
    m_bShowPercent = show;
    update();
}

void QZProgressCtrl::Refresh(BOOL erase)
{
    Q_UNUSED(erase);
    update();
}

void QZProgressCtrl::SetRange32(int low, int high)
{
    m_nLow = low;
    m_nHigh = high;
    // std::clamp needs its lower bound first, hence min and max for a reversed range. A position
    // of 80 becomes 50 when the range shrinks to 0..50.
    m_nPos = std::clamp(m_nPos, std::min(low, high), std::max(low, high));
    update();
}

void QZProgressCtrl::GetRange(int& low, int& high) const
{
    low = m_nLow;
    high = m_nHigh;
}

int QZProgressCtrl::SetPos(int pos)
{
    const int previous = m_nPos;
    m_nPos = std::clamp(pos, std::min(m_nLow, m_nHigh), std::max(m_nLow, m_nHigh));
    update();
    return previous;
}

int QZProgressCtrl::FillWidth() const
{
    // Equal or reversed limits end here too: the clamped position cannot exceed m_nLow then, so
    // the divisor below is always positive.
    if (!(m_nLow < m_nPos))
        return -1;
    const int p = std::min(m_nPos, m_nHigh);
    // Four pixels stay free at each end. With width 208, range 0..100 and position 50 the fill is
    // 200 * 50 / 100 = 100.
    return int((qint64(width()) - 8) * p / (m_nHigh - m_nLow));
}

QString QZProgressCtrl::PercentText() const
{
    double fraction = m_nHigh == m_nLow ? 0.0 : double(m_nPos) / (m_nHigh - m_nLow);
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Adding 0.4 rounds up only from a fraction of 0.6: 2 of 3 gives 67%, but 1 of 200 gives 0%.
    return QStringLiteral("%1%").arg(int(fraction * 100 + 0.4));
}

void QZProgressCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_rcClient = rect();
}

void QZProgressCtrl::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    FillBackground(&dc, m_clrBack);
    if (!m_hSkinDC || m_hSkinDC->isNull())
        return;
    const QImage& skin = *m_hSkinDC;
    const int w = width();
    // The masks come first: AND cuts each cap's shape out of the background, then OR lays the cap
    // into the hole.
    Blt(dc, 0, 0, kCapWidth, kBarHeight, skin, kFrameX, kLeftMaskY, Rop::And);
    Blt(dc, w - kCapWidth, 0, kCapWidth, kBarHeight, skin, kFrameX, kRightMaskY, Rop::And);
    Blt(dc, 0, 0, kCapWidth, kBarHeight, skin, kFrameX, kLeftCapY, Rop::Or);
    Blt(dc, w - kCapWidth, 0, kCapWidth, kBarHeight, skin, kFrameX, kRightCapY, Rop::Or);
    Blt(dc, kCapWidth, 0, w - 2 * kCapWidth, kBarHeight, skin, kFrameX, kSliceY, kCapWidth, kBarHeight,
        Rop::Copy);

    const int fill = FillWidth();
    // Bar colours are rows 14 high, left of the frame column; row 2 is read from y 29.
    if (fill > 0)
        Blt(dc, 4, 1, fill, 12, skin, 0, kBarHeight * m_nBarRow + 1, 10, 12, Rop::Copy);
    if (fill > 1)
        KitPaint::Line(dc, fill + 4, 1, fill + 4, 13, kFillEnd);

    if (!m_bShowPercent)
        return;
    const QString text = PercentText();
    dc.setFont(m_font);
    const QSize extent = KitPaint::TextExtent(dc, text);
    const int x0 = w / 2 - extent.width() / 2 - 1;
    const int y0 = height() / 2 - extent.height() / 2;
    // A black number with a one-pixel white halo.
    dc.setPen(Qt::white);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy)
                dc.drawText(QRect(x0 + dx, y0 + dy, extent.width() + 2, extent.height()), 0, text);
    dc.setPen(Qt::black);
    dc.drawText(QRect(x0, y0, extent.width() + 2, extent.height()), 0, text);
}
