// The colour button: swatch, raised and sunk edges, the press that follows the pointer, the colour dialog.

#include "qzcolorbutton.h"

#include <QApplication>
#include <QColorDialog>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Sends the event straight to the widget with sendEvent, so its handler has finished when this
// returns. `buttons` is the state after the event: a press includes its own button, a release no
// longer does, and a move has NoButton as `button`.
void ColorButtonMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Answers the next colour dialog: OK with `color`, or cancel when `color` is invalid.
// The answer is dropped with `context`, so that no answer outlives its test.
void AnswerColorDialog(QObject* context, QColor color, bool* shown, int triesLeft = 200)
{
    // Has to be called before the dialog opens, because a modal dialog blocks its caller; the
    // timer then fires inside the dialog's own event loop. Each miss arms another 1 ms timer, so
    // triesLeft = 5 means six looks before it gives up.
    QTimer::singleShot(1, context, [context, color, shown, triesLeft] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (triesLeft > 0)
                AnswerColorDialog(context, color, shown, triesLeft - 1);
            return;
        }
        *shown = true;
        if (color.isValid()) {
            dialog->setCurrentColor(color);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

// Several passes, so that events posted while one pass runs are handled in the next.
void Pump()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

TEST(ColorButton, SwatchAndSetColor)
{
    QZColorButton button;
    button.resize(40, 20);
    // Colours are held with red in the lowest byte, so 0xFF0000 is blue and is painted as
    // QColor(0, 0, 255).
    EXPECT_EQ(button.GetColor(), 0xFF0000u); // blue
    QImage img = button.grab().toImage();
    EXPECT_EQ(img.pixelColor(20, 10), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(0, 5), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(39, 5), QColor(Qt::black));
    // SetColor returns the colour it replaces, here the blue from construction.
    EXPECT_EQ(button.SetColor(0x00FF00), 0xFF0000u);
    img = button.grab().toImage();
    EXPECT_EQ(img.pixelColor(20, 10), QColor(0, 255, 0));
}

TEST(ColorButton, PressFollowsThePointerAndOnlyAReleaseInsideOpensTheDialog)
{
    QWidget parent;
    QZColorButton button(&parent);
    button.setGeometry(0, 0, 40, 20);
    parent.show();

    ColorButtonMouse(&button, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(button.m_bButtonDown);
    // x = 100 lies outside the 40 pixel width: the button comes up while the mouse button is still
    // held, and goes down again when the pointer returns.
    ColorButtonMouse(&button, QEvent::MouseMove, {100, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(button.m_bHover);
    EXPECT_FALSE(button.isDown());
    ColorButtonMouse(&button, QEvent::MouseMove, {12, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(button.m_bHover);
    EXPECT_TRUE(button.isDown());
    EXPECT_TRUE(button.PressedLook());
    const QImage sunk = button.grab().toImage();
    // The left edge turns from white to black, the reverse of the raised look.
    EXPECT_EQ(sunk.pixelColor(0, 5), QColor(Qt::black));

    bool shown = false;
    AnswerColorDialog(&button, QColor(10, 20, 30), &shown);
    ColorButtonMouse(&button, QEvent::MouseButtonRelease, {12, 10}, Qt::LeftButton, Qt::NoButton);
    Pump();
    EXPECT_TRUE(shown);
    // 10, 20, 30 are 0x0A, 0x14, 0x1E; with red lowest that gives 0x1E140A.
    EXPECT_EQ(button.GetColor(), 0x1E140Au);

    // A release outside opens nothing.
    shown = false;
    ColorButtonMouse(&button, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    ColorButtonMouse(&button, QEvent::MouseMove, {100, 10}, Qt::NoButton, Qt::LeftButton);
    // Should a dialog open after all, the invalid colour cancels it, so the test fails instead of
    // hanging. The wait below gives the six looks time to run; without it `shown` could be false
    // merely because no timer had fired yet.
    AnswerColorDialog(&button, QColor(), &shown, 5);
    ColorButtonMouse(&button, QEvent::MouseButtonRelease, {100, 10}, Qt::LeftButton, Qt::NoButton);
    Pump();
    QTest::qWait(30);
    EXPECT_FALSE(shown);
}

TEST(ColorButton, CancelKeepsTheColour)
{
    QZColorButton button;
    button.SetColor(0x123456);
    bool shown = false;
    AnswerColorDialog(&button, QColor(), &shown);
    EXPECT_EQ(button.ShowModal(), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(button.GetColor(), 0x123456u);
}
