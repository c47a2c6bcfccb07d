#pragma once
// The program's menu look: pop-up menus as the platform style draws them; the items of the menu bar on a
// light gradient with a dark line under them, the hot or open item framed.

#include <QProxyStyle>

class QZMenuBarStyle : public QProxyStyle
{
    Q_OBJECT
public:
    QZMenuBarStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

// The background of one menu-bar item: the gradient over the item and one row more, then the line in
// that extra row.
void PaintMenuBarItemBackground(QPainter* painter, const QRect& item);
