#pragma once
// A ruled sheet of paper, shared by the icon generators (the reference-drawing icons and the sheet-based
// icons of the main window).

#include <QPainter>

inline void RuledSheet(QPainter& p, QRectF r)
{
    p.setPen(QPen(QColor(0x2E, 0x3A, 0x4E), 1.5));
    p.setBrush(QColor(0xFA, 0xFA, 0xF4));
    p.drawRect(r);
    p.setPen(QPen(QColor(0x2F, 0x6F, 0xC8), 1.5));
    for (int i = 1; i <= 3; ++i)
        p.drawLine(QPointF(r.left() + 4, r.top() + i * r.height() / 4),
                   QPointF(r.right() - 4, r.top() + i * r.height() / 4));
}
