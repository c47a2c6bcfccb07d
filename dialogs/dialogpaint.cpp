/*
 * Paints the gradient over the whole client area first, then the etched line, header band and
 * title on top, an order that must stay because later painting covers earlier painting.
 */
#include "dialogpaint.h"

#include "drawhelpers.h"
#include "settings.h"

#include <QPainter>

void PaintDialogFrame(QPainter* painter, const QRect& client, int headerHeight, int buttonRowHeight,
                      const QString& title, COLORREF titleColour)
{
    FillClientGradient(painter, client, g_crSkin2, g_crSkin3, 50, 0);
    if (buttonRowHeight > 0) {
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: a client from 0
        // with height 500 and a button row of 42 puts the line at 458.
        const int y = client.bottom() + 1 - buttonRowHeight;
        DrawEtchedLine(painter, client.left(), y, client.right() + 1, y);
    }
    DrawHeaderGradient(painter, QRect(client.left(), client.top(), client.width(), headerHeight));
    QFont font;
    MakeFont(&font, QStringLiteral("MS UI Gothic"), 12, true, false);
    painter->setFont(font);
    painter->setPen(ColorFromRef(titleColour));
    painter->drawText(QRect(client.left() + 14, client.top() + 8, client.width() - 28, headerHeight),
                      Qt::AlignLeft | Qt::AlignTop, title);
}
