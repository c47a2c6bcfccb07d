#pragma once
// What an operation of the widget-free code could not do, handed to the window that decides whether and
// how to show it (AppMsgBox(owner, error)); and how such an operation asks the person a question.

#include "wintypes.h"

#include <QList>
#include <QString>
#include <functional>

struct CoreError
{
    QString what{};    // what failed, in the person's words
    QString file{};    // the file or folder concerned, as shown (a native path or a plain name); may be empty
    QString why{};     // the reason (the system's or the database engine's text); may be empty
    QString caption{}; // the operation it belongs to; empty for the program's title
    unsigned icon = MB_ICONEXCLAMATION;

    bool IsSet() const { return !what.isEmpty() || !why.isEmpty(); }
    // The message: what failed, the file and the reason, each on a line of its own.
    QString Text() const;
};
using CoreErrors = QList<CoreError>;

// Puts an error where the caller asked for it (a null target: the caller runs quietly); returns false so
// that a failing path can end with `return fail(...)`.
bool SetCoreError(CoreError* target, CoreError error);

// Asks the person: the text, the operation's caption and the box's type (MB_YESNO, MB_ICONQUESTION...);
// gives the answer's ID (IDYES, IDNO, IDCANCEL...). An empty question gets the default button's answer.
using CoreQuestion = std::function<int(const QString& text, const QString& caption, unsigned type)>;
int AskCore(const CoreQuestion& ask, const QString& text, const QString& caption, unsigned type);
