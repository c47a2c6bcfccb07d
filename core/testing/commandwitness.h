#pragma once
// Watches one command the way a person at the screen would: every message box (answered by the message
// recorder's default button), every modal window it opens (named, then closed as with its close box),
// every other window it shows, every address it hands to the desktop, and what the caller can see of the
// program before and after. A command that shows nothing and changes nothing did nothing.

#include "msgrecorder.h"

#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>

class QWidget;

// One way in to a command: a name for the report and what a person does to set it off.
struct CommandTrigger
{
    QString name;
    std::function<void()> run;
};

class CCommandWitness : public QObject
{
    Q_OBJECT
public:
    // state: the facts of the program the caller can see (lists, selections, records, files, settings).
    explicit CCommandWitness(std::function<QStringList()> state);
    ~CCommandWitness() override;

    // Runs the command and lets posted events run; returns what was shown and what changed, empty when
    // the command had no effect anyone could see.
    QStringList Run(const std::function<void()>& command);

    CMsgRecorder& Recorder() { return m_recorder; }

public slots:
    void OpenUrl(const QUrl& url);

private:
    void CloseModal();

    std::function<QStringList()> m_state;
    CMsgRecorder m_recorder;
    QTimer m_closer;
    QSet<QWidget*> m_closing;
    QStringList m_shown;
};

// Runs each trigger on a fresh start (`fresh` returns false when the program cannot be set up) under a
// witness of `facts`; the names of the triggers that showed and changed nothing, or of the failed start.
QStringList TriggersWithoutEffect(const QList<CommandTrigger>& triggers, const std::function<bool()>& fresh,
                                  const std::function<QStringList()>& facts);

// Gives the control the keyboard focus of its window, made active, as a person's click would; the keys a
// test presses then go where a person's would (a menu that closed may have left no window active).
void FocusOn(QWidget* control);
