#pragma once
// While a long operation runs the main window takes no input (no command can start again) except Escape,
// which asks the operation to stop before its next step; it cannot be closed either. Every other window,
// such as a question or a failure the operation reports, takes its input as usual, under an arrow cursor.

#include "appmsgbox.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class CBusyInput : public QObject
{
public:
    explicit CBusyInput(QWidget* window);
    ~CBusyInput() override;
    // Lets the queued input through the filter; true once Escape was pressed in the window.
    bool Cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Input reaches a window first through its QWindow, then through the widget under it.
    bool IsHeldWindow(QObject* watched) const;

    QPointer<QWidget> m_window;
    MsgBoxHandler m_shownHandler;
    bool m_cancelled = false;
};
