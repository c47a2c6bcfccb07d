/*
 * A press pops up the menu, the chosen action's number goes to OnCommand, and that updates the
 * current item and posts the command to the parent. m_bMenuOpen spans the time from the press
 * until one event-loop turn after the menu hides, because the choice is signalled after the
 * hiding. m_nCurItem is an index into the menu's action list and supplies the caption when
 * m_bMenuCaption is set.
 */
#include "qzmenubutton.h"

#include "kitpaint.h"

#include <QMenu>
#include <QTimer>

QZMenuButton::QZMenuButton(QWidget* parent) : QZToolButton(parent) {}

bool QZMenuButton::Create(QMenu* menu, const QString& caption, const QRect& rect, QWidget* parent, int id)
{
    m_pMenu = menu;
    if (menu) {
        // The flag lets through only choices made while this button has the menu open, which
        // matters if the same menu is also shown from elsewhere.
        connect(menu, &QMenu::triggered, this, [this](QAction* action) {
            if (m_bMenuOpen && action)
                OnCommand(action->data().toInt());
        });
        connect(menu, &QMenu::aboutToHide, this, [this] {
            // The chosen item's signal follows the hiding; end the menu's turn after it.
            QTimer::singleShot(0, this, [this] {
                m_bMenuOpen = false;
                PostMouseMove(nullptr);
            });
        });
    }
    return QZToolButton::Create(caption, rect, parent, id);
}

void QZMenuButton::SetCurItem(int pos)
{
    // The position counts separators too, as CaptionText indexes the full action list.
    m_nCurItem = pos;
    Redraw(true);
}

void QZMenuButton::OnCommand(int id)
{
    if (m_pMenu) {
        const QList<QAction*> actions = m_pMenu->actions();
        // The loop does not stop at a match, so with duplicate numbers the last item wins. A
        // number not found here, such as one from a submenu, leaves the current item alone but is
        // still forwarded.
        for (int pos = 0; pos < actions.size(); ++pos)
            if (!actions[pos]->isSeparator() && actions[pos]->data().toInt() == id)
                m_nCurItem = pos;
        Redraw(true);
    }
    PostCommand(parentWidget(), id, 0, nullptr);
}

QString QZMenuButton::CaptionText() const
{
    if (m_bMenuCaption && m_pMenu) {
        const QList<QAction*> actions = m_pMenu->actions();
        return (m_nCurItem >= 0 && m_nCurItem < actions.size()) ? actions[m_nCurItem]->text() : QString();
    }
    return text();
}

void QZMenuButton::OnLButtonDown(unsigned flags, QPoint pt)
{
    QZToolButton::OnLButtonDown(flags, pt);
    if (!m_pMenu || !TopLevelEnabled())
        return;
    m_bMenuOpen = true;
    // The menu lines up with the button's left edge at the height of the press. popup() returns at
    // once, so the choice arrives later through the signals.
    m_pMenu->popup(QPoint(mapToGlobal(QPoint(0, 0)).x(), mapToGlobal(pt).y()));
}

void QZMenuButton::DrawItem(QPainter& dc, const QRect& item, unsigned state)
{
    const int w = item.width();
    const int h = item.height();
    const bool pressed = PressedLook(state);
    const bool disabled = state & ODS_DISABLED;
    const bool cursorIn = CursorInWindow();
    DrawFace(dc, w, h);
    if (!pressed && !m_bAnyPressed && !disabled && cursorIn)
        DrawHover(dc, w, h, w - 1);

    const QString caption = CaptionText();
    const QSize text = m_bShowCaption ? KitPaint::TextExtent(dc, caption) : QSize(0, 0);
    // The drop mark shifts the content 6 pixels left: centre 50 and text width 40 give x 24 with
    // the mark, 30 without.
    int x = m_ptCenter.x() - text.width() / 2 - (m_bDropMark ? 6 : 0);
    int y = m_ptCenter.y() - text.height() / 2;
    const int shift = pressed ? 1 : 0;
    PlaceIcon(dc, x, y, text, shift, disabled, CentredIcon::BelowCaption);
    if (m_bShowCaption)
        DrawCaption(dc, x + shift, y + shift, item, caption, disabled);
    if (m_bDropMark) {
        QFont mark;
        MakeFont(&mark, QStringLiteral("ＭＳ ゴシック"), 8, false, true);
        dc.save();
        dc.setFont(mark);
        dc.setPen(ColorFromRef(disabled ? 0x808080 : 0));
        const int mx = m_bFramed ? w - 14 : w - 12;
        const int my = (m_bFramed ? h / 2 - 4 : h / 2 - 5) + shift;
        dc.drawText(QRect(mx, my, w - mx, h - my), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("▼"));
        dc.restore();
    }
    if ((pressed || m_bAnyPressed) && cursorIn)
        DrawSunken(dc, w, h);
}
