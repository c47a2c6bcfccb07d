#pragma once
// Keys of the numeric keypad that run a window's commands from any of its controls. Shortcuts cannot do
// it: on X11 the keypad flag is dropped before shortcuts are matched, so a keypad shortcut never fires.
// A control that takes typed text keeps the keypad's characters; a key with another modifier held is left
// to the control.

#include <QObject>
#include <functional>
#include <utility>
#include <vector>

class QWidget;

class CKeypadKeys : public QObject
{
public:
    // Watches the key presses of the window's controls; lives as long as the window.
    explicit CKeypadKeys(QWidget* window);
    ~CKeypadKeys() override;

    // The keypad key (Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Slash, ...) and what it runs.
    void Add(int key, std::function<void()> command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::vector<std::pair<int, std::function<void()>>> m_keys;
};
