/*
 * Routes messages to whichever handler is installed and works out which results a box type can
 * give. The AppMsgBox overloads end in one that fills a request, copies the handler out of a
 * mutex-guarded slot and calls it. With no handler installed the text goes to standard error and
 * the default button's result stands in for an answer, so a program without dialogs does not wait.
 */
#include "appmsgbox.h"

#include <QCoreApplication>
#include <QMutex>
#include <cstdio>

namespace {
QMutex g_handlerMutex;
MsgBoxHandler& handlerSlot()
{
    // Built on first use; callers hold g_handlerMutex while they touch the returned reference.
    static MsgBoxHandler handler;
    return handler;
}
} // namespace

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler)
{
    QMutexLocker lock(&g_handlerMutex);
    MsgBoxHandler old = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return old;
}

QList<int> MsgBoxButtonResults(unsigned type)
{
    // The first matching test wins, as the message box tells its button sets apart.
    const unsigned t = type & MB_TYPEMASK;
    // Must come first: 0xF also contains the bits 0x5 and would pass the next test as
    // Retry/Cancel.
    if (t == MB_QZCUSTOM)
        return {IDQZBUTTON1, IDQZBUTTON2, IDQZBUTTON3};
    if ((t & 0x5) == 0x5)
        return {IDRETRY, IDCANCEL};
    if (t & 0x4)
        return {IDYES, IDNO};
    if ((t & 0x3) == 0x3)
        return {IDYES, IDNO, IDCANCEL};
    if (t & 0x2)
        return {IDABORT, IDRETRY, IDIGNORE};
    if (t & 0x1)
        return {IDOK, IDCANCEL};
    return {IDOK};
}

int DefaultMsgBoxResult(unsigned type, const QStringList& buttons)
{
    const QList<int> results = MsgBoxButtonResults(type);
    bool present[3] = {true, results.size() >= 2, results.size() >= 3};
    // The custom type always lists three results, so the captions decide which buttons can be the
    // default.
    if ((type & MB_TYPEMASK) == MB_QZCUSTOM) {
        present[1] = !buttons.value(1).isEmpty();
        present[2] = !buttons.value(2).isEmpty();
    }
    if ((type & MB_DEFBUTTON3) && present[2])
        return results[2];
    if ((type & MB_DEFBUTTON2) && present[1])
        return results[1];
    return results.first();
}

int AppMsgBox(QObject* owner, const QString& text, const QString& caption, unsigned type, const QString& icon,
              const QStringList& buttons)
{
    MsgBoxRequest request;
    request.owner = owner;
    request.text = text;
    request.caption = caption.isNull() || caption.isEmpty() ? QCoreApplication::applicationName() : caption;
    request.type = type;
    request.icon = icon;
    request.buttons = buttons;

    // Copied under the lock and called after it is released: a handler that itself shows a message
    // or installs another handler would otherwise deadlock on the mutex.
    MsgBoxHandler handler;
    {
        QMutexLocker lock(&g_handlerMutex);
        handler = handlerSlot();
    }
    if (handler)
        return handler(request);
    std::fprintf(stderr, "[%s] %s\n", qPrintable(request.caption), qPrintable(request.text));
    return DefaultMsgBoxResult(type, buttons);
}

int AppMsgBox(QObject* owner, const CoreError& error)
{
    if (!error.IsSet())
        return IDOK;
    return AppMsgBox(owner, error.Text(), error.caption, error.icon);
}

void AppMsgBox(QObject* owner, const CoreErrors& errors)
{
    for (const CoreError& error : errors)
        AppMsgBox(owner, error);
}

CoreQuestion AppQuestion(QObject* owner)
{
    // Keeps the bare pointer, so owner must outlive the returned question.
    return [owner](const QString& text, const QString& caption, unsigned type) {
        return AppMsgBox(owner, text, caption, type);
    };
}
