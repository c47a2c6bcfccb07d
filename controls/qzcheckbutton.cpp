/*
 * A mouse release and a system click end in the same toggle, which flips the state, repaints and
 * only then posts the click; SetCheck changes the state without telling the parent.
 */
#include "qzcheckbutton.h"

QZCheckButton::QZCheckButton(QWidget* parent) : QZButton(parent)
{
    m_nKind = KindCheck;
    SetButtonFont(10, QStringLiteral("ＭＳ Ｐゴシック"), false);
}

void QZCheckButton::AttachSkin(QZSkinBitmap* skin, int style)
{
    AttachBoxSkin(skin, style);
}

void QZCheckButton::SetCheck(BOOL check)
{
    // Any nonzero value is stored as 1, so 2 also reads back as 1.
    m_bChecked = check != 0;
    Redraw(false);
}

void QZCheckButton::DrawItem(QPainter& dc, const QRect& item, unsigned state)
{
    DrawBoxItem(dc, item, state, m_bChecked);
}

void QZCheckButton::OnLButtonUp(unsigned flags, QPoint pt)
{
    Q_UNUSED(flags);
    Q_UNUSED(pt);
    if (!TopLevelEnabled())
        return;
    // The box toggles on any release that follows a press on it, wherever the cursor is now.
    m_bPressed = 0;
    Toggle();
    m_bCapture = false;
    setDown(false);
}

void QZCheckButton::OnSystemClick()
{
    Toggle();
}

void QZCheckButton::Toggle()
{
    m_bChecked = !m_bChecked;
    Redraw(false);
    PostClick(nullptr);
}
