/*
 * Turns a numeric input-method mode into Qt attributes and hints on one widget, the focused one or
 * the one attached later. With no widget, or after it is destroyed, setting a mode does nothing.
 */
#include "imemode.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>

namespace {
constexpr int kImeDisable = 3;
constexpr int kImeFullAlpha = 8;
constexpr int kImeHalfAlpha = 9;
constexpr Qt::InputMethodHints kModeHints = Qt::ImhLatinOnly | Qt::ImhPreferLatin;
} // namespace

CImeMode::CImeMode() : m_window(QApplication::focusWidget()) {}

void CImeMode::Attach(QWidget* window)
{
    m_window = window;
}

void CImeMode::SetMode(int mode)
{
    if (!m_window)
        return;
    // Any mode but 3 enables the input method again.
    m_window->setAttribute(Qt::WA_InputMethodEnabled, mode != kImeDisable);
    // Both hints are cleared first, so none survives from an earlier mode, while the field's other
    // hints stay.
    Qt::InputMethodHints hints = m_window->inputMethodHints() & ~kModeHints;
    if (mode == kImeClosed || mode == kImeHalfAlpha)
        hints |= Qt::ImhLatinOnly;
    else if (mode == kImeFullAlpha)
        hints |= Qt::ImhPreferLatin;
    m_window->setInputMethodHints(hints);
    if (m_window->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImHints | Qt::ImEnabled);
}
