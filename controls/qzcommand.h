#pragma once
// Commands between controls and their owners: a control posts a QZCommandEvent (the command number,
// a notification code and the sending control or none) to its parent, so that one command number serves
// a menu item, a key and a pane button. A control's number is its control id. Other notifications from
// a control to its owner are typed signals.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <type_traits>

constexpr int BN_CLICKED = 0;

class QZCommandEvent : public QEvent
{
public:
    QZCommandEvent(int id, int code, QWidget* source);

    static QEvent::Type Type();

    int id() const { return m_id; }
    int code() const { return m_code; }
    // The control that sent the command; null for check and option buttons, which have already
    // changed their state when the command arrives.
    QWidget* source() const { return m_source; }

private:
    int m_id;
    int m_code;
    QPointer<QWidget> m_source;
};

// Emits `signal` of `sender` with `args` once control returns to the event loop, so that an owner hears a
// control's notification after the control has finished handling the input.
template <typename Sender, typename... Args>
void PostSignal(std::type_identity_t<Sender>* sender, void (Sender::*signal)(Args...),
                std::type_identity_t<Args>... args)
{
    QMetaObject::invokeMethod(
        sender, [sender, signal, args...] { emit(sender->*signal)(args...); }, Qt::QueuedConnection);
}

// Posts the command to `target` (nothing when the target is null).
void PostCommand(QObject* target, int id, int code, QWidget* source);

// Makes `control` a visible child of `parent` at `rect` with the control id `id`.
void CreateChild(QWidget* control, QWidget* parent, const QRect& rect, int id);

// A control's id, kept as a property of the widget (0 when never set).
void SetDlgCtrlID(QWidget* control, int id);
int GetDlgCtrlID(const QWidget* control);

// Calls `handler` for every command that reaches `owner`; a handler that returns true consumes it.
// The filter is a child of the owner and goes with it.
QObject* InstallCommandHandler(QObject* owner, std::function<bool(const QZCommandEvent&)> handler);
