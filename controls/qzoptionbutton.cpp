/*
 * Keeps the check unique among linked buttons and moves it along with the focus. A mouse press or
 * arrow key sets m_bActivate; focusOutEvent passes that mark to a partner taking the focus, and
 * the partner's focusInEvent then checks itself. Tabbing carries no mark, so focusInEvent sends
 * the focus on to the checked member or out of the group. The two static pointers carry the facts
 * of a focus-out to the focus-in that follows, which clears them.
 */
#include "qzoptionbutton.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <algorithm>

namespace {

// The last option button that lost the focus and the widget that took it: tells a gaining option button
// whether the focus came from another option button.
QPointer<QZOptionButton> s_focusFrom;
// QPointer turns null if the widget is destroyed between the two events.
QPointer<QWidget> s_focusTo;

bool TakesTabFocus(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled();
}

// The next (or previous) tab stop after `from` inside the same window.
QWidget* NextTabItem(QWidget* from, bool forward)
{
    QWidget* w = from;
    // The walk ends on coming back to `from`; the limit also ends it if the chain never does.
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return nullptr;
        if (w->window() == from->window() && TakesTabFocus(w))
            return w;
    }
    return nullptr;
}

} // namespace

QZOptionButton::QZOptionButton(QWidget* parent) : QZButton(parent)
{
    m_nKind = KindOption;
    SetButtonFont(10, QStringLiteral("ＭＳ Ｐゴシック"), false);
}

void QZOptionButton::AttachSkin(QZSkinBitmap* skin, int style)
{
    AttachBoxSkin(skin, style);
}

void QZOptionButton::SetCheck(BOOL check)
{
    // Only checking touches the partners. Unchecking leaves them as they are, so a group may have
    // no checked member.
    m_bChecked = check != 0;
    if (m_bChecked)
        for (QZOptionButton* partner : m_partners)
            if (partner && partner != this && partner->m_bChecked) {
                partner->m_bChecked = 0;
                partner->Redraw(false);
            }
    m_bActivate = 0;
    Redraw(false);
}

void QZOptionButton::DrawItem(QPainter& dc, const QRect& item, unsigned state)
{
    DrawBoxItem(dc, item, state, m_bChecked);
}

void QZOptionButton::OnLButtonDown(unsigned flags, QPoint pt)
{
    m_bActivate = 1;
    QZButton::OnLButtonDown(flags, pt);
}

void QZOptionButton::OnLButtonUp(unsigned flags, QPoint pt)
{
    // Cleared ahead of the early return, so a release under a disabled window leaves no mark
    // behind.
    m_bActivate = 0;
    if (!TopLevelEnabled())
        return;
    m_bCapture = false;
    setDown(false);
    // The click the base would send to the parent comes back to the button first.
    if (m_bPressed && InClient(pt))
        OnReflectedClick();
    m_bPressed = 0;
    PostMouseMove(&pt);
}

void QZOptionButton::OnSystemClick()
{
    OnReflectedClick();
}

void QZOptionButton::OnReflectedClick()
{
    // The check is set before the click is posted, so the parent's handler finds the new state.
    SetCheck(true);
    PostClick(nullptr);
}

void QZOptionButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Up && key != Qt::Key_Right && key != Qt::Key_Down) {
        QZButton::keyPressEvent(event);
        return;
    }
    // The arrow keys walk the group in tab order, wrapping, as the dialog manager moves through a group.
    m_bActivate = 1;
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    QWidget* w = this;
    // Widgets outside the group are stepped over. In a group a, b, c, Right on c passes the rest
    // of the window's chain and reaches a.
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == this)
            break;
        if (IsPartner(w) && TakesTabFocus(w)) {
            // This triggers focusOutEvent here, which hands m_bActivate to the partner.
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    event->accept();
}

void QZOptionButton::focusOutEvent(QFocusEvent* event)
{
    QZButton::focusOutEvent(event);
    // Qt has already switched the focus widget when focus-out is delivered, so this is the gaining
    // widget, or null if there is none.
    QWidget* next = QApplication::focusWidget();
    s_focusFrom = this;
    s_focusTo = next;
    if (m_bActivate && IsPartner(next))
        static_cast<QZOptionButton*>(next)->m_bActivate = 1;
    m_bActivate = 0;
}

void QZOptionButton::focusInEvent(QFocusEvent* event)
{
    QZOptionButton* previous = (s_focusTo == this) ? s_focusFrom.data() : nullptr;
    s_focusFrom = nullptr;
    s_focusTo = nullptr;

    if (!m_bChecked && !m_bActivate) {
        if (previous) {
            // The direction is inferred from where the focus came from. If the previous button is
            // the next tab stop, the user is moving backward; if it is the one before, forward.
            // Tab from a to b finds a behind b, so the focus travels on forward.
            bool forward = false;
            if (previous == NextTabItem(this, true)) {
                forward = false;
            } else if (previous == NextTabItem(this, false)) {
                forward = true;
            } else {
                // The previous button is no tab neighbour, so this was a jump and not tabbing: the
                // button takes the check and keeps the focus.
                SetCheck(true);
                previous = nullptr;
            }
            if (previous) {
                // Travelling through the group: go on to the first tab stop that is not a partner.
                QWidget* w = this;
                // If the walk comes round to this button, no stop outside the group exists and the
                // focus stays here, unchecked.
                while ((w = NextTabItem(w, forward)) && w != this) {
                    if (IsPartner(w))
                        continue;
                    m_bActivate = 0;
                    w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                    return;
                }
            }
        } else if (QZOptionButton* checked = CheckedPartner()) {
            // Tabbing into the group lands on its checked member.
            m_bActivate = 0;
            checked->setFocus(event->reason());
            return;
        }
    }
    if (!m_bChecked && m_bActivate)
        SetCheck(true);
    m_bActivate = 0;
    QZButton::focusInEvent(event);
}

bool QZOptionButton::IsPartner(const QWidget* w) const
{
    // Null is refused first, since a partner entry may itself be null.
    return w && std::find(m_partners.begin(), m_partners.end(), w) != m_partners.end();
}

QZOptionButton* QZOptionButton::CheckedPartner() const
{
    for (QZOptionButton* partner : m_partners)
        if (partner && partner != this && partner->m_bChecked)
            return partner;
    return nullptr;
}

// Each call appends one pair. Linking a with b and then a with c does not link b with c, so
// checking b would leave c checked; a trio needs LinkOptionButtons3.
void LinkOptionButtons2(QZSkinBitmap* skin, int style, COLORREF back, QZOptionButton* a, QZOptionButton* b)
{
    for (QZOptionButton* button : {a, b}) {
        button->AttachSkin(skin, -1);
        button->m_nStyle = style;
        button->m_clrBack = back;
    }
    a->m_partners.push_back(b);
    b->m_partners.push_back(a);
}

void LinkOptionButtons3(QZSkinBitmap* skin, int style, COLORREF back, QZOptionButton* a, QZOptionButton* b,
                        QZOptionButton* c)
{
    for (QZOptionButton* button : {a, b, c}) {
        button->AttachSkin(skin, -1);
        button->m_nStyle = style;
        button->m_clrBack = back;
    }
    // Assignment replaces earlier partners, unlike the appending in the two-button form.
    a->m_partners = {b, c};
    b->m_partners = {a, c};
    c->m_partners = {a, b};
}
