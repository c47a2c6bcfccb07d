#pragma once
// The desktop's mail program, in the place Simple MAPI has on Windows: a new message with files attached
// opens in the mail program's own compose window, through xdg-email with one argument per attachment
// (a list of arguments, never a shell command line). TOVIK_MAIL_COMMAND names another command.

#include <QString>
#include <QStringList>
#include <functional>

namespace MailClient {

enum class Result
{
    Opened,       // the compose window is open (or the mail program is still starting it)
    NoMailClient, // no mail command, or no mail program configured on the desktop
    Failed        // the command ran and reported a failure
};

// The command: TOVIK_MAIL_COMMAND or "xdg-email".
QString Command();
// "--utf8", then "--attach" and the path for each file.
QStringList Arguments(const QStringList& attachments);

// Opens a new message with the files attached. Waits at most waitMs for the command's answer; a command
// still running then is taken for the mail program keeping its window open and counts as opened (it goes
// on running when this program ends); should it end with a failure after all, late is told. detail gets the
// command's exit code or error for a failure.
Result SendMail(const QStringList& attachments, int waitMs, QString* detail,
                std::function<void(Result, const QString&)> late = {});

} // namespace MailClient
