/*
 * Runs a command and turns everything it showed or changed into a list of text lines. Run takes
 * the facts and visible windows first, executes the command while a timer drives CloseModal, lets
 * posted events finish, then compares. OpenUrl, CloseModal and Run all append to m_shown, which
 * each Run empties at its start. TriggersWithoutEffect builds on this, naming the triggers whose
 * list stays empty.
 */
#include "commandwitness.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace {

const char* const kSchemes[] = {"file", "http", "https", "mailto"};

// Popups and tool tips are left out, so an open menu is not reported as a window.
QList<QWidget*> VisibleWindows()
{
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (widget->isVisible() && type != Qt::Popup && type != Qt::ToolTip)
            windows << widget;
    }
    return windows;
}

QString Named(const QWidget* widget)
{
    return QStringLiteral("%1「%2」")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->windowTitle());
}

} // namespace

CCommandWitness::CCommandWitness(std::function<QStringList()> state) : m_state(std::move(state))
{
    // A modal dialog holds up the command inside its own event loop; the timer still fires there,
    // which lets the command return.
    m_closer.setInterval(10);
    connect(&m_closer, &QTimer::timeout, this, &CCommandWitness::CloseModal);
    // URL handlers are process-wide and call the slot by its name, so OpenUrl must remain a slot
    // taking a QUrl. The destructor unregisters them before this object goes.
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "OpenUrl");
}

CCommandWitness::~CCommandWitness()
{
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void CCommandWitness::OpenUrl(const QUrl& url)
{
    m_shown << QStringLiteral("opened %1").arg(url.toString());
}

void CCommandWitness::CloseModal()
{
    // Remembers the window already asked to close, so a second tick on it takes the forced way.
    // QPointer turns null when that window is destroyed.
    static QPointer<QWidget> s_last;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (modal != s_last) {
        // First as a person would: the close box.
        s_last = modal;
        m_shown << QStringLiteral("modal %1").arg(Named(modal));
        modal->close();
        return;
    }
    // A window that ignores its close box ends as cancelled.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->done(2);
    else
        modal->hide();
}

QStringList CCommandWitness::Run(const std::function<void()>& command)
{
    m_shown.clear();
    m_recorder.Clear();
    const QStringList before = m_state();
    const QList<QWidget*> windowsBefore = VisibleWindows();
    m_closer.start();
    command();
    // Commands posted by the command (pane buttons, bar menus) run now.
    for (int round = 0; round < 3; ++round) {
        // Several rounds, because an event handled in one may post another. The closer is still
        // running, so modal windows opened here are closed too.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    m_closer.stop();
    for (QWidget* window : VisibleWindows()) {
        // The earlier list held only visible windows, so an existing window that the command
        // reveals counts as new.
        if (windowsBefore.contains(window))
            continue;
        m_shown << QStringLiteral("window %1").arg(Named(window));
        window->close();
    }
    const QStringList after = m_state();

    QStringList effect = m_shown;
    for (const MsgBoxRequest& message : m_recorder.Messages())
        effect << QStringLiteral("message %1").arg(message.text);
    // Facts compare as whole texts: "count 1" becoming "count 2" gives "now count 2" and "was
    // count 1". A mere change of order gives nothing.
    for (const QString& fact : after)
        if (!before.contains(fact))
            effect << QStringLiteral("now %1").arg(fact);
    for (const QString& fact : before)
        if (!after.contains(fact))
            effect << QStringLiteral("was %1").arg(fact);
    return effect;
}

QStringList TriggersWithoutEffect(const QList<CommandTrigger>& triggers, const std::function<bool()>& fresh,
                                  const std::function<QStringList()>& facts)
{
    QStringList idle;
    for (const CommandTrigger& trigger : triggers) {
        // A failed start drops the names gathered so far and returns this single entry.
        if (!fresh())
            return {QStringLiteral("no fresh start before %1").arg(trigger.name)};
        // Created after the fresh start, so windows and changes from the setup are not credited to
        // the trigger.
        CCommandWitness witness(facts);
        if (witness.Run(trigger.run).isEmpty())
            idle << trigger.name;
    }
    return idle;
}

void FocusOn(QWidget* control)
{
    control->window()->activateWindow();
    control->setFocus();
    // Activation arrives through the event loop, so this waits up to 100 times 10 ms, asking again
    // each time. It returns silently if focus never comes.
    for (int i = 0; i < 100 && QApplication::focusWidget() != control; ++i) {
        QTest::qWait(10);
        control->setFocus();
    }
}
