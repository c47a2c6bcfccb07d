#include "appmsgbox.h"

#include <QCoreApplication>
#include <QMutex>
#include <cstdio>

namespace {
QMutex g_handlerMutex;
MsgBoxHandler& handlerSlot()
{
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
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_QZCUSTOM:
        return {1, 2, 3};
    default:
        return {IDOK};
    }
}

int DefaultMsgBoxResult(unsigned type)
{
    const QList<int> results = MsgBoxButtonResults(type);
    const int index = int((type & MB_DEFMASK) >> 8);
    return results.value(index, results.first());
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

    MsgBoxHandler handler;
    {
        QMutexLocker lock(&g_handlerMutex);
        handler = handlerSlot();
    }
    if (handler)
        return handler(request);
    std::fprintf(stderr, "[%s] %s\n", qPrintable(request.caption), qPrintable(request.text));
    return DefaultMsgBoxResult(type);
}
