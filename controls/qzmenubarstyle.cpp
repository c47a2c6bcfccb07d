/*
 * Draws menu-bar items itself and hands the other control elements to the Fusion-based proxy.
 * Background, hot frame and text go on in that order, each over the one before.
 */
#include "qzmenubarstyle.h"

#include "drawhelpers.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace {
constexpr COLORREF kGradientTop = 0xFFFFFF;
constexpr COLORREF kGradientBottom = 0xBAE1FF;
constexpr COLORREF kUnderLine = 0x777777;
// The framed highlight of the hot or open item.
constexpr COLORREF kHotFill = 0xF3E2C1;
constexpr COLORREF kHotFrame = 0x6A240A;
} // namespace

void PaintMenuBarItemBackground(QPainter* painter, const QRect& item)
{
    // The extra row holds the line: an item at y 0 with height 20 gives lineY 20, just under the
    // item.
    QRect r = item.adjusted(0, 0, 0, 1);
    const int lineY = r.y() + r.height() - 1;
    FillGradientRect(painter, r, kGradientTop, kGradientBottom, 0, 0);
    DrawLine(painter, item.x(), lineY, item.x() + item.width(), lineY, kUnderLine, PS_SOLID, 1);
}

QZMenuBarStyle::QZMenuBarStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void QZMenuBarStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuBarItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    PaintMenuBarItemBackground(painter, item->rect);
    // Selection alone does not count as hot; the item must also be pressed open or under the
    // mouse.
    const bool hot = (item->state & State_Selected) && (item->state & (State_Sunken | State_MouseOver));
    const bool enabled = item->state & State_Enabled;
    if (hot && enabled) {
        painter->setPen(ColorFromRef(kHotFrame));
        painter->setBrush(ColorFromRef(kHotFill));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's size. For a 50
        // by 20 item the frame takes columns 0 to 49 and rows 0 to 18.
        painter->drawRect(item->rect.adjusted(0, 0, -1, -2));
    }
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
    drawItemText(painter, item->rect, flags, item->palette, enabled, item->text, QPalette::ButtonText);
    painter->restore();
}
