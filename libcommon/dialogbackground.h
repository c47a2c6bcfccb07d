#pragma once
// The painted background of the program's dialogs and wizard pages: a gradient (or plain) fill,
// a header band with a bold title, and an etched line above the bottom buttons.

#include "wintypes.h"

#include <QPoint>
#include <QString>
#include <initializer_list>

class QBoxLayout;
class QPainter;
class QWidget;
class QZPushButton;

struct DialogBackground
{
    COLORREF top = 0;    // first gradient colour
    COLORREF bottom = 0; // second gradient colour
    int topPercent = 50; // solid band at the top of the gradient
    bool plain = false;  // a plain fill in the widget's window colour instead of the gradient
    int bandHeight = 40; // height of the header band (0: none)
    QString title;       // drawn in "MS UI Gothic" 12 point bold
    QPoint titlePos{14, 8};
    COLORREF titleColor = 0x333333;
    int etchedFromBottom = 0; // distance of the etched line from the bottom (0: none)

    void Paint(QWidget* widget, QPainter* painter) const;
};

// The photo dialogs' frame: the skin gradient, a caption band of headerHeight with the title, and the
// etched line above the button row (buttonRowHeight 0 leaves it out).
void PaintDialogFrame(QWidget* widget, QPainter* painter, int headerHeight, int buttonRowHeight,
                      const QString& title, COLORREF titleColor);

// A push button with the skinned look (push-button skin, the given style) and a fixed width.
QZPushButton* MakeSkinnedButton(QWidget* parent, const QString& text, int style, int width = 90);
// Adds a right-aligned row of the buttons to the layout.
void AddButtonRow(QBoxLayout* layout, std::initializer_list<QWidget*> buttons);
