/*
 * Joins the filled parts of an error into a message, stores errors for callers that want them, and
 * answers unasked questions with the default button's result.
 */
#include "coreerror.h"

#include "appmsgbox.h"

#include <QStringList>

QString CoreError::Text() const
{
    QStringList lines;
    for (const QString* part : {&what, &file, &why}) {
        if (!part->isEmpty())
            lines << *part;
    }
    return lines.join(QLatin1Char('\n'));
}

bool SetCoreError(CoreError* target, CoreError error)
{
    if (target)
        *target = std::move(error);
    return false;
}

int AskCore(const CoreQuestion& ask, const QString& text, const QString& caption, unsigned type)
{
    return ask ? ask(text, caption, type) : DefaultMsgBoxResult(type);
}
