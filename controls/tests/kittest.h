/*
 * Drives widgets with hand-made events handed straight to them by QApplication::sendEvent, so
 * delivery needs neither focus nor the real pointer. Press, Release and Move go through Mouse, and
 * Key sends a press and a release. CommandLog collects what reaches an owner; a test calls Pump
 * after the input, so that posted commands arrive before it reads the list.
 */
#pragma once
// Helpers of the kit's tests: synthetic mouse and key events, a command recorder, the gallery folder.

#include "qzcommand.h"
#include "wintypes.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <vector>

namespace KitTest {

inline void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // buttons is the state after the event, as Qt reports it: a press includes its own button, a
    // release no longer does.
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
inline void Press(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseButtonPress, pos, b, b);
}
inline void Release(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseButtonRelease, pos, b, Qt::NoButton);
}
inline void Move(QWidget* w, QPoint pos, Qt::MouseButtons held = Qt::NoButton)
{
    Mouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}
inline void Key(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
inline void Pump()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

struct Command
{
    int id;
    int code;
    QWidget* source;
};

// Records the commands that reach `owner`; `onCommand` runs inside the handler (to read state there).
class CommandLog
{
public:
    // The handler keeps this, so the log must stay in place and outlive the last command its owner
    // gets. A command is stored before onCommand runs.
    explicit CommandLog(QWidget* owner, std::function<void(const Command&)> onCommand = {})
    {
        InstallCommandHandler(owner, [this, onCommand](const QZCommandEvent& e) {
            Command c{e.id(), e.code(), e.source()};
            commands.push_back(c);
            if (onCommand)
                onCommand(c);
            return true;
        });
    }
    std::vector<Command> commands;
};

inline QColor Pixel(QWidget* w, QPoint pt)
{
    return w->grab().toImage().pixelColor(pt);
}

// The folder the gallery pictures go to (build/gallery).
inline QString GalleryDir()
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("../gallery"));
    return QDir::cleanPath(dir.filePath(QStringLiteral("../gallery"))) + QLatin1Char('/');
}

} // namespace KitTest
