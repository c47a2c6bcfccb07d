/*
 * Holds one window's input for as long as the object lives. The constructor sets the wait cursor,
 * an application-wide event filter and a wrapper round the current message box handler; the
 * destructor undoes all three. The running operation has to call Cancelled() between its steps,
 * since that call processes the queued events, Escape among them.
 */
#include "busyinput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

CBusyInput::CBusyInput(QWidget* window) : m_window(window)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
    // Handing in an empty handler gets the current one back; without one there is nothing to wrap.
    m_shownHandler = SetMsgBoxHandler({});
    if (m_shownHandler) {
        SetMsgBoxHandler([this](const MsgBoxRequest& request) {
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            const int answer = m_shownHandler(request);
            QApplication::restoreOverrideCursor();
            return answer;
        });
    }
}

CBusyInput::~CBusyInput()
{
    // The wrapper captures this, so it has to go before the object does.
    if (m_shownHandler)
        SetMsgBoxHandler(m_shownHandler);
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

bool CBusyInput::Cancelled()
{
    QCoreApplication::processEvents();
    return m_cancelled;
}

bool CBusyInput::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Close:
        break;
    default:
        return false;
    }
    if (!IsHeldWindow(watched))
        return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        m_cancelled = true;
    event->ignore(); // a refused close stays refused
    return true;
}

bool CBusyInput::IsHeldWindow(QObject* watched) const
{
    if (!m_window)
        return false;
    // Child widgets count as their top-level window, while a dialog is its own window and stays
    // usable.
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return widget->window() == m_window;
    if (auto* window = qobject_cast<QWindow*>(watched))
        return window == m_window->windowHandle();
    return false;
}
