#pragma once
// Every message of every program reaches the user through AppMsgBox. The core has no widgets:
// the common controls library installs the dialog that shows it, and tests install a recorder.

#include "coreerror.h"
#include "wintypes.h"

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// Custom type (all four low bits set): up to three buttons with the caller's captions; the result is
// 257, 258 or 259 for the button chosen. An empty second or third caption hides that button.
constexpr unsigned MB_QZCUSTOM = 0xF;
constexpr int IDQZBUTTON1 = 257;
constexpr int IDQZBUTTON2 = 258;
constexpr int IDQZBUTTON3 = 259;

struct MsgBoxRequest
{
    QObject* owner = nullptr; // a QWidget when there is a window to centre on
    QString text;
    QString caption; // already defaulted to the application name
    unsigned type = MB_OK;
    QString icon;        // resource path of a custom icon, or empty
    QStringList buttons; // the three captions of the custom type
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

// Shows what an operation of the core could not do, under its caption and icon (nothing when unset).
int AppMsgBox(QObject* owner, const CoreError& error);
// Shows each error in turn.
void AppMsgBox(QObject* owner, const CoreErrors& errors);
// A question of the core asked through AppMsgBox over owner.
CoreQuestion AppQuestion(QObject* owner = nullptr);

// The result the default button of a box of this type gives (MB_DEFBUTTONn picks among its buttons;
// for the custom type, among the buttons whose captions are given).
int DefaultMsgBoxResult(unsigned type, const QStringList& buttons = QStringList());
// The results of the buttons of a box of this type, in display order (for the custom type all three).
QList<int> MsgBoxButtonResults(unsigned type);
