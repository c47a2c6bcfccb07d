/*
 * Runs commands on keypad presses through an event filter on the whole application, which sees a
 * key before the focused control does. Presses outside the one window pass through untouched.
 */
#include "keypadkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

CKeypadKeys::CKeypadKeys(QWidget* window) : QObject(window), m_window(window)
{
    qApp->installEventFilter(this);
}

CKeypadKeys::~CKeypadKeys()
{
    qApp->removeEventFilter(this);
}

void CKeypadKeys::Add(int key, std::function<void()> command)
{
    m_keys.emplace_back(key, std::move(command));
}

bool CKeypadKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* widget = static_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (widget->window() != m_window || key->modifiers() != Qt::KeypadModifier ||
        widget->testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    for (const auto& [code, command] : m_keys) {
        if (key->key() == code) {
            // The first entry added for a key wins, and returning true keeps the press from
            // reaching the control.
            command();
            return true;
        }
    }
    return false;
}
