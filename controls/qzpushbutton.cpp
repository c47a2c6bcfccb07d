/*
 * Paints a push button from skin cells: two fixed caps, a middle slice spread between them, then
 * the focus frame, icon and caption on top. AttachSkin fixes the size and hands over to QZButton;
 * DrawItem gets the face cell from SkinSource for the item state and the stored style.
 */
#include "qzpushbutton.h"

#include "kitpaint.h"

using KitPaint::Blt;
using KitPaint::Rop;

namespace {
constexpr int kCap = 12;
constexpr int kButtonRightCapX = 15;
constexpr int kSlice = 3;
constexpr int kButtonPressedX = 27;
constexpr int kButtonDisabledRow = 130;
constexpr int kLeftMaskX = 27;
constexpr int kRightMaskX = 42;
constexpr int kFocusRow = 156;
} // namespace

QZPushButton::QZPushButton(QWidget* parent) : QZButton(parent)
{
    m_nKind = KindPush;
    SetButtonFont(10, QStringLiteral("ＭＳ Ｐゴシック"), false);
}

void QZPushButton::AttachSkin(QZSkinBitmap* skin, int style)
{
    // 27 is two caps of 12 plus the slice of 3, the narrowest width at which the caps do not
    // overlap.
    QRect client(0, 0, std::max(width(), 27), kHeight);
    QZButton::AttachSkin(skin, &client, style);
}

QPoint QZPushButton::SkinSource(unsigned state, int style)
{
    // Disabled wins over pressed and has one cell for all looks, directly below the five look
    // rows. A pressed button of style 2 gives (27, 52); a style outside 0..4 takes look 4.
    if (state & ODS_DISABLED)
        return {0, kButtonDisabledRow};
    const int look = (style >= 0 && style <= 4) ? style : 4;
    return {(state & ODS_SELECTED) ? kButtonPressedX : 0, kHeight * look};
}

void QZPushButton::DrawItem(QPainter& dc, const QRect& item, unsigned state)
{
    if (!m_hSkinDC || m_hSkinDC->isNull())
        return;
    const QImage& skin = *m_hSkinDC;
    const int w = item.width();
    const int h = item.height();
    const COLORREF back = BackColor();
    // Only the caps need the background: it shows through their masked corners, while the slice is
    // copied opaquely.
    KitPaint::FillRect(dc, 0, 0, kCap, kHeight, back);
    KitPaint::FillRect(dc, w - kCap, 0, w, kHeight, back);
    Blt(dc, 0, 0, kCap, kHeight, skin, kLeftMaskX, kButtonDisabledRow, Rop::And);
    Blt(dc, w - kCap, 0, kCap, kHeight, skin, kRightMaskX, kButtonDisabledRow, Rop::And);

    const QPoint src = SkinSource(state, m_nStyle);
    Blt(dc, 0, 0, kCap, kHeight, skin, src.x(), src.y(), Rop::Or);
    Blt(dc, w - kCap, 0, kCap, kHeight, skin, src.x() + kButtonRightCapX, src.y(), Rop::Or);
    Blt(dc, kCap, 0, w - 2 * kCap, kHeight, skin, src.x() + kCap, src.y(), kSlice, kHeight, Rop::Copy);

    if (state & ODS_FOCUS) {
        Blt(dc, 0, 0, kCap, kHeight, skin, 0, kFocusRow, Rop::And);
        Blt(dc, w - kCap, 0, kCap, kHeight, skin, kButtonRightCapX, kFocusRow, Rop::And);
        KitPaint::Line(dc, kCap, 1, w - kCap, 1, 0);
        KitPaint::Line(dc, kCap, kHeight - 2, w - kCap, kHeight - 2, 0);
    }

    const QSize text = KitPaint::TextExtent(dc, this->text());
    int x = m_ptCenter.x() - text.width() / 2;
    const int y = m_ptCenter.y() - text.height() / 2;
    const bool disabled = state & ODS_DISABLED;
    if (!m_hIcon.isNull()) {
        const int iy = m_ptCenter.y() - m_szIcon.height() / 2;
        // Half the icon width plus gap, so that icon and caption are centred together. With centre
        // 50, caption 40 and icon 16 wide, a left icon lands at 19 and the caption moves from 30
        // to 41.
        const int e = (m_szIcon.width() + 6) / 2;
        if (m_nIconPos == 0) {
            DrawIconAt(dc, x - e, iy, disabled);
            x += e;
        } else {
            x -= e;
            DrawIconAt(dc, x + text.width() + 3, iy, disabled);
        }
    }
    Q_UNUSED(h);
    DrawCaption(dc, x, y, item, this->text(), disabled);
}
