/*
 * Commands travel as posted events of one registered type: PostCommand queues one for the target,
 * and a filter on the owner hands it to the handler, whose result decides whether the owner still
 * sees it. Control ids are kept on the widget as a dynamic property.
 */
#include "qzcommand.h"

#include <QCoreApplication>

namespace {

const char* const kCtrlIdProperty = "tovikCtrlId";

// Hands the commands that reach the owner to a handler.
class CommandHandlerFilter : public QObject
{
public:
    CommandHandlerFilter(QObject* owner, std::function<bool(const QZCommandEvent&)> handler)
        : QObject(owner), m_handler(std::move(handler))
    {
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QZCommandEvent::Type())
            return m_handler(*static_cast<QZCommandEvent*>(event));
        return false;
    }

private:
    std::function<bool(const QZCommandEvent&)> m_handler;
};

} // namespace

QZCommandEvent::QZCommandEvent(int id, int code, QWidget* source)
    : QEvent(Type()), m_id(id), m_code(code), m_source(source)
{
}

QEvent::Type QZCommandEvent::Type()
{
    // Registered once and kept, since each registerEventType call hands out a new number.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void PostCommand(QObject* target, int id, int code, QWidget* source)
{
    // The event queue takes ownership of the event and deletes it after delivery.
    if (target)
        QCoreApplication::postEvent(target, new QZCommandEvent(id, code, source));
}

void SetDlgCtrlID(QWidget* control, int id)
{
    if (control)
        control->setProperty(kCtrlIdProperty, id);
}

void CreateChild(QWidget* control, QWidget* parent, const QRect& rect, int id)
{
    control->setParent(parent);
    control->setGeometry(rect);
    SetDlgCtrlID(control, id);
    // setParent hides the widget, so it has to be shown again afterwards.
    control->show();
}

int GetDlgCtrlID(const QWidget* control)
{
    return control ? control->property(kCtrlIdProperty).toInt() : 0;
}

QObject* InstallCommandHandler(QObject* owner, std::function<bool(const QZCommandEvent&)> handler)
{
    return new CommandHandlerFilter(owner, std::move(handler));
}
