/*
 * Gives widgets, or rectangles within them, their tool tips. AddTool stores the text and installs
 * this object as event filter; when Qt asks for a tip, eventFilter looks it up through TipAt and
 * shows it.
 */
#include "qztooltipctrl.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

QString WindowCaption(const QWidget* wnd)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(wnd))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(wnd))
        return label->text();
    return wnd ? wnd->windowTitle() : QString();
}

QZToolTipCtrl::QZToolTipCtrl(QObject* parent) : QObject(parent) {}

bool QZToolTipCtrl::AddTool(QWidget* wnd, const QString* text, const QRect* rect, int id)
{
    if (!wnd)
        return false;
    QString tip = text ? *text : WindowCaption(wnd).left(kMaxCaption);
    // Tool tips show a caption's mnemonic marks as the caption does: "&&" is one '&', a single '&' goes.
    if (!text) {
        // The double mark is parked as \x01 so that removing single marks spares it: "Save &&
        // &Exit" becomes "Save & Exit".
        tip.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        tip.remove(QLatin1Char('&'));
        tip.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    }
    m_tools.push_back({wnd, tip, rect ? *rect : QRect(), id});
    wnd->installEventFilter(this);
    if (!rect)
        wnd->setToolTip(tip);
    return true;
}

QString QZToolTipCtrl::TipAt(const QWidget* wnd, QPoint pt) const
{
    // The first match wins, so a tool without a rectangle hides those added after it for the same
    // widget.
    for (const Tool& tool : m_tools)
        if (tool.wnd == wnd && (tool.rect.isNull() || tool.rect.contains(pt)))
            return tool.text;
    return {};
}

bool QZToolTipCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* wnd = qobject_cast<QWidget*>(watched);
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = TipAt(wnd, help->pos());
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        // Returning true even without a tip keeps the widget from showing its own.
        return true;
    }
    QToolTip::showText(help->globalPos(), tip, wnd);
    return true;
}
