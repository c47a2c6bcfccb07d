/*
 * Sends key presses straight to widgets in two dialogs and follows one counter to see which
 * presses a CKeypadKeys object turns into commands. The commands change the counter through a
 * reference, and the table reads it as a running total, so the order of its rows matters. The
 * object is deleted before the last press to show that its commands end with it.
 */
#include "keypadkeys.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A key press as X11 hands it to the focused control: the shortcut map has already passed it by.
void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers)
{
    target->setFocus();
    // A line edit inserts the event's text, not its key code, so the text has to match the key for
    // the final check on the box.
    const QString text = key == Qt::Key_Plus ? QStringLiteral("+") : key == Qt::Key_Minus ? QStringLiteral("-")
                                                                                          : QStringLiteral("/");
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
}

} // namespace

TEST(KeypadKeys, RunTheirCommandFromAnyControlButLeaveTypedTextAndOtherKeysAlone)
{
    QDialog window;
    auto* button = new QPushButton(QStringLiteral("ボタン"), &window);
    auto* edit = new QLineEdit(&window);
    QDialog other;
    auto* otherButton = new QPushButton(&other);
    int zoom = 0;
    auto* keypad = new CKeypadKeys(&window);
    keypad->Add(Qt::Key_Plus, [&] { ++zoom; });
    keypad->Add(Qt::Key_Minus, [&] { --zoom; });
    window.show();
    other.show();

    const struct
    {
        const char* what;
        QWidget* target;
        int key;
        Qt::KeyboardModifiers modifiers;
        // Total so far: plus, plus, minus gives 1, and the later rows must leave it at 1.
        int zoomAfter;
    } presses[] = {
        {"keypad + on a button", button, Qt::Key_Plus, Qt::KeypadModifier, 1},
        {"keypad + on the window", &window, Qt::Key_Plus, Qt::KeypadModifier, 2},
        {"keypad - on a button", button, Qt::Key_Minus, Qt::KeypadModifier, 1},
        {"main keyboard +", button, Qt::Key_Plus, Qt::NoModifier, 1},
        {"keypad + with Ctrl", button, Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier, 1},
        {"keypad + typed into a text box", edit, Qt::Key_Plus, Qt::KeypadModifier, 1},
        {"keypad - typed into a text box", edit, Qt::Key_Minus, Qt::KeypadModifier, 1},
        {"keypad / has no command", button, Qt::Key_Slash, Qt::KeypadModifier, 1},
        {"keypad + in another window", otherButton, Qt::Key_Plus, Qt::KeypadModifier, 1},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.what);
        Press(p.target, p.key, p.modifiers);
        EXPECT_EQ(zoom, p.zoomAfter);
    }

    // Gone with its window: a later press reaches nothing.
    delete keypad;
    Press(button, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(zoom, 1);
    // The two keypad presses aimed at the box were typed there instead of running commands.
    EXPECT_EQ(edit->text(), QStringLiteral("+-"));
}
