#pragma once
// Every message of every program reaches the user through AppMsgBox. The core has no widgets:
// the common controls library installs the dialog that shows it, and tests install a recorder.

#include "wintypes.h"

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// Custom type: three buttons with the caller's captions; the result is 1, 2 or 3 for the button chosen.
constexpr unsigned MB_QZCUSTOM = 0x7;

struct MsgBoxRequest
{
    QObject* owner = nullptr;   // a QWidget when there is a window to centre on
    QString text;
    QString caption;            // already defaulted to the application name
    unsigned type = MB_OK;
    QString icon;               // resource path of a custom icon, or empty
    QStringList buttons;        // the three captions of the custom type
};

using MsgBoxHandler = std::function<int(const MsgBoxRequest&)>;

// Installs the function that shows messages; returns the one it replaces.
MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler);

// Shows a message. With an empty caption the application's title is used.
// Without an installed handler the message goes to standard error and the default button's result comes back.
int AppMsgBox(QObject* owner, const QString& text, const QString& caption = QString(), unsigned type = MB_OK,
              const QString& icon = QString(), const QStringList& buttons = QStringList());
inline int AppMsgBox(const QString& text, const QString& caption = QString(), unsigned type = MB_OK)
{
    return AppMsgBox(nullptr, text, caption, type);
}

// The result the default button of a box of this type gives (MB_DEFBUTTONn picks among its buttons).
int DefaultMsgBoxResult(unsigned type);
// The results of the buttons of a box of this type, in display order.
QList<int> MsgBoxButtonResults(unsigned type);
