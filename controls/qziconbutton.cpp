/*
 * Draws a fixed-size button by combining a mask and a state picture from one skin image, then
 * placing the icon on top. Create and AttachSkin force the square size before passing on to the
 * base class, and DrawItem asks SkinSource which picture fits the state. Without a loaded skin
 * nothing is drawn.
 */
#include "qziconbutton.h"

#include "kitpaint.h"

using KitPaint::Blt;
using KitPaint::Rop;

namespace {
constexpr int kIconDisabledRow = 120;
constexpr int kHotX = 24;
} // namespace

QZIconButton::QZIconButton(QWidget* parent) : QZButton(parent)
{
    m_nKind = KindIcon;
}

bool QZIconButton::Create(QZSkinBitmap* skin, const QString& caption, const QRect& rect, QWidget* parent,
                          int id)
{
    return QZButton::Create(skin, caption, 0, QRect(rect.topLeft(), QSize(kSize, kSize)), parent, id);
}

void QZIconButton::AttachSkin(QZSkinBitmap* skin, int style)
{
    QRect client(0, 0, kSize, kSize);
    QZButton::AttachSkin(skin, &client, style);
}

QPoint QZIconButton::SkinSource(unsigned state, int style, bool hot)
{
    // Disabled must win over hot: the hot column of this row holds the mask, not a picture.
    if (state & ODS_DISABLED)
        return {0, kIconDisabledRow};
    // Styles outside 0 to 4 use look 4. Style 2 while hot gives (24, 48); style 7 at rest gives
    // (0, 96).
    const int look = (style >= 0 && style <= 4) ? style : 4;
    return {(hot || (state & ODS_SELECTED)) ? kHotX : 0, kSize * look};
}

void QZIconButton::DrawItem(QPainter& dc, const QRect& item, unsigned state)
{
    Q_UNUSED(item);
    if (!m_hSkinDC || m_hSkinDC->isNull())
        return;
    const QImage& skin = *m_hSkinDC;
    KitPaint::FillRect(dc, 0, 0, kSize, kSize, BackColor());
    // The order matters: AND with the mask clears the button's shape out of the background, then
    // OR puts the picture into the cleared pixels.
    Blt(dc, 0, 0, kSize, kSize, skin, kHotX, kIconDisabledRow, Rop::And);
    const QPoint src = SkinSource(state, m_nStyle, CursorInWindow());
    Blt(dc, 0, 0, kSize, kSize, skin, src.x(), src.y(), Rop::Or);
    const bool pressed = state & ODS_SELECTED;
    if (pressed) {
        dc.save();
        dc.setPen(ColorFromRef(0x808080));
        dc.setBrush(Qt::NoBrush);
        dc.drawEllipse(QRect(0, 1, kSize - 1, kSize - 2));
        dc.restore();
    }
    const int x = m_ptCenter.x() - m_szIcon.width() / 2;
    // A pressed button shows its icon one pixel lower.
    const int y = m_ptCenter.y() - m_szIcon.height() / 2 + (pressed ? 1 : 0);
    DrawIconAt(dc, x, y, state & ODS_DISABLED);
}
