/*
 * Paints a pane's rounded border in one of two ways, chosen by m_bSkinned: corner and edge tiles
 * copied from a skin image, or an antialiased round rectangle. The Create calls set the mode
 * before they place and show the pane. Each resize refreshes m_rcClient, which bounds both the
 * clip and the frame, and asks for a repaint.
 */
#include "qzframedlg.h"

#include "kitpaint.h"
#include "qzcommand.h"

#include <QPaintEvent>
#include <QPainter>

using KitPaint::Blt;
using KitPaint::FillRect;
using KitPaint::Rop;

namespace {
constexpr int kTile = 6;
constexpr int kMaskOffset = 15;
constexpr int kFarTile = 9; // x or y of the right and bottom tiles
constexpr int kEdge = 3;
constexpr int kPlainRadius = 11;
} // namespace

QZFrameDlg::QZFrameDlg(int dialogId, QWidget* parent)
    : QWidget(parent), m_nDialogId(dialogId), m_clrBack(KitPaint::ButtonFace())
{
    // Qt no longer erases the background before paintEvent, so pixels that the painters leave out
    // are undefined.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool QZFrameDlg::CreatePane(const QRect& rect, QWidget* parent, int id)
{
    m_rcClient = rect;
    setParent(parent);
    setGeometry(rect);
    SetDlgCtrlID(this, id);
    // Goes below its siblings, so that controls on the same parent stay visible on top of the
    // pane.
    lower();
    show();
    return true;
}

bool QZFrameDlg::CreateSkinned(QZSkinBitmap* skin, int, const QRect& rect, QWidget* parent, int id)
{
    m_pSkin = skin;
    // Points into the skin object, so the skin must outlive the pane's painting.
    m_hSkinDC = skin ? &skin->m_hDC : nullptr;
    m_bSkinned = 1;
    return CreatePane(rect, parent, id);
}

bool QZFrameDlg::CreatePlain(int, const QRect& rect, QWidget* parent, int id)
{
    m_pSkin = nullptr;
    m_hSkinDC = nullptr;
    m_bSkinned = 0;
    m_nRadius = kPlainRadius;
    return CreatePane(rect, parent, id);
}

void QZFrameDlg::UpdateClientRect()
{
    m_rcClient = rect();
    m_ptCenter = QPoint(m_rcClient.width() / 2, m_rcClient.height() / 2);
}

void QZFrameDlg::Redraw(bool erase)
{
    Q_UNUSED(erase);
    update();
}

void QZFrameDlg::SetBkColor(COLORREF color)
{
    m_clrBack = color;
    Redraw(true);
}

void QZFrameDlg::SetFillColor(COLORREF color)
{
    m_clrFace = color;
    Redraw(true);
}

void QZFrameDlg::SetFrameColor(COLORREF color)
{
    m_clrFrame = color;
    Redraw(true);
}

void QZFrameDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_cx = width();
    m_cy = height();
    UpdateClientRect();
    Redraw(true);
}

void QZFrameDlg::paintEvent(QPaintEvent* event)
{
    QPainter dc(this);
    dc.setClipRect(event->rect() & m_rcClient);
    if (m_bSkinned)
        PaintSkinnedFrame(dc);
    else
        PaintPlainFrame(dc);
}

void QZFrameDlg::PaintSkinnedFrame(QPainter& dc) const
{
    const int w = m_rcClient.x() + m_rcClient.width();
    const int h = m_rcClient.y() + m_rcClient.height();
    const QPoint corners[4][2] = {{{0, 0}, {0, 0}},
                                  {{w - kTile, 0}, {kFarTile, 0}},
                                  {{0, h - kTile}, {0, kFarTile}},
                                  {{w - kTile, h - kTile}, {kFarTile, kFarTile}}};
    for (const auto& corner : corners)
        FillRect(dc, corner[0].x(), corner[0].y(), corner[0].x() + kTile, corner[0].y() + kTile, m_clrBack);
    if (!m_hSkinDC || m_hSkinDC->isNull())
        return;
    const QImage& skin = *m_hSkinDC;
    // The mask lies 15 pixels right of its tile: the bottom right tile at (9, 9) has its mask at
    // (24, 9). ANDing first keeps the background under white mask pixels and clears it under black
    // ones, so the OR can then put the tile's colours into the cleared spots.
    for (const auto& corner : corners) {
        Blt(dc, corner[0].x(), corner[0].y(), kTile, kTile, skin, corner[1].x() + kMaskOffset, corner[1].y(),
            Rop::And);
        Blt(dc, corner[0].x(), corner[0].y(), kTile, kTile, skin, corner[1].x(), corner[1].y(), Rop::Or);
    }
    // Each edge is a 3-pixel strip stretched between two corners: on a pane 100 wide the top one
    // grows from 3 to 88.
    Blt(dc, kTile, 0, w - 2 * kTile, kTile, skin, kTile, 0, kEdge, kTile, Rop::Copy);
    Blt(dc, kTile, h - kTile, w - 2 * kTile, kTile, skin, kTile, kFarTile, kEdge, kTile, Rop::Copy);
    Blt(dc, 0, kTile, kTile, h - 2 * kTile, skin, 0, kTile, kTile, kEdge, Rop::Copy);
    Blt(dc, w - kTile, kTile, kTile, h - 2 * kTile, skin, kFarTile, kTile, kTile, kEdge, Rop::Copy);
    if (w - 5 > kTile || h - 5 > kTile)
        FillRect(dc, kTile, kTile, kTile + w - 11, kTile + h - 11, m_clrFace);
}

void QZFrameDlg::PaintPlainFrame(QPainter& dc) const
{
    const int l = m_rcClient.x(), t = m_rcClient.y();
    const int r = l + m_rcClient.width(), b = t + m_rcClient.height();
    FillRect(dc, l, t, r, t + 2, m_clrBack);
    FillRect(dc, l, b - 2, r, b, m_clrBack);
    FillRect(dc, l, t, l + 2, b, m_clrBack);
    FillRect(dc, r - 2, t, r, b, m_clrBack);
    const int il = l + 1, it = t + 1, ir = r - 1, ib = b - 1;
    const int n = m_nRadius;
    FillRect(dc, il, it, il + n, it + n, m_clrBack);
    FillRect(dc, ir - n, it, ir, it + n, m_clrBack);
    FillRect(dc, il, ib - n, il + n, ib, m_clrBack);
    FillRect(dc, ir - n, ib - n, ir, ib, m_clrBack);
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing);
    dc.setPen(QPen(ColorFromRef(m_clrFrame), 2));
    dc.setBrush(ColorFromRef(m_clrFace));
    // The 2-pixel pen is centred on the path, so the path is moved in by one pixel to keep the
    // stroke inside il to ir. m_nRadius acts as the corner's diameter: 11 gives radii of 5.5.
    dc.drawRoundedRect(QRectF(il + 1, it + 1, ir - il - 2, ib - it - 2), n / 2.0, n / 2.0);
    dc.restore();
}
