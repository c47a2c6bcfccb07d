#pragma once
// The painted frame of the photo dialogs: the skin gradient, the caption band with the dialog's title
// in bold "MS UI Gothic" at (14, 8), and the etched line above the button row.

#include "colorref.h"

#include <QString>

class QPainter;
class QRect;

// buttonRowHeight 0 leaves the etched line out.
void PaintDialogFrame(QPainter* painter, const QRect& client, int headerHeight, int buttonRowHeight,
                      const QString& title, COLORREF titleColour);
