#include "syshelpers.h"

#include <QCoreApplication>
#include <cstring>

int GetSystemErrorText(int code, QString* out)
{
    if (code <= 0)
        return 0;
    char buffer[256] = {};
    // The GNU form returns the text, which may or may not be the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    if (!text || !*text || QByteArray(text).startsWith("Unknown error"))
        return 0;
    const QString message = QString::fromLocal8Bit(text);
    if (out)
        *out = message;
    return int(message.size());
}

void PumpMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}
