/*
 * Opens a new mail message by running an external command and waiting a limited time for it in a
 * local event loop. SendMail judges the exit code through Outcome when the command ends in time;
 * otherwise it reports success and leaves a handler that judges it later. Whichever of the two
 * sees the end also deletes the QProcess.
 */
#include "mailclient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace MailClient {

namespace {

// xdg-email's exit codes for "no tool or program for mailto" and "the action failed".
constexpr int kToolMissing = 3;
constexpr int kActionFailed = 4;

// The outcome of a command that has ended.
Result Outcome(const QProcess& process, QString* detail)
{
    // A crash has no usable exit code, so it counts as -1 and gives Failed.
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (code == 0)
        return Result::Opened;
    if (detail)
        *detail = QString::number(code);
    return code == kToolMissing || code == kActionFailed ? Result::NoMailClient : Result::Failed;
}

} // namespace

QString Command()
{
    const QString command = qEnvironmentVariable("TOVIK_MAIL_COMMAND");
    return command.isEmpty() ? QStringLiteral("xdg-email") : command;
}

QStringList Arguments(const QStringList& attachments)
{
    QStringList arguments{QStringLiteral("--utf8")};
    for (const QString& path : attachments)
        arguments << QStringLiteral("--attach") << path;
    return arguments;
}

Result SendMail(const QStringList& attachments, int waitMs, QString* detail,
                std::function<void(Result, const QString&)> late)
{
    const QString command = Command();
    // A command with a slash is used as a path; a bare name is searched for in PATH and comes back
    // empty when not found.
    const QString program =
        command.contains(QLatin1Char('/')) ? command : QStandardPaths::findExecutable(command);
    if (program.isEmpty())
        return Result::NoMailClient;

    // No parent: a process still running when the wait ends must outlive this call (and the program).
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(Arguments(attachments));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process->start();
    if (!process->waitForStarted()) {
        if (detail)
            *detail = process->errorString();
        delete process;
        return Result::NoMailClient;
    }
    // A quit sent before exec is lost, so the loop is entered only while the process runs; a
    // command that had already ended would otherwise cost the whole waitMs.
    if (process->state() != QProcess::NotRunning) {
        timer.start(waitMs);
        // User input is held back meanwhile, so a second click cannot start another send inside
        // this one.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process->state() != QProcess::NotRunning) {
        // Captures by value and uses its own detail string, because SendMail has returned when
        // this runs.
        QObject::connect(process, &QProcess::finished, process, [process, late] {
            QString lateDetail;
            const Result result = Outcome(*process, &lateDetail);
            if (result != Result::Opened && late)
                late(result, lateDetail);
            // The process is still emitting the signal that runs this code, so it cannot be
            // deleted at once.
            process->deleteLater();
        });
        return Result::Opened;
    }
    const Result result = Outcome(*process, detail);
    delete process;
    return result;
}

} // namespace MailClient
