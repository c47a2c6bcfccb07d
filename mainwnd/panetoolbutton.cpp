/*
 * Builds one skinned pane button from a PaneToolButton entry: the entry gives command, tip, icon
 * and x, the caller gives the row and icon size.
 */
#include "panetoolbutton.h"

#include "qziconbutton.h"
#include "qzskinbitmap.h"
#include "settings.h"

QZIconButton* CreatePaneToolButton(const PaneToolButton& def, QWidget* parent, int y, int iconSize)
{
    auto* button = new QZIconButton(parent);
    const QString tip = QString::fromUtf8(def.tip);
    button->Create(&g_skin101, tip, QRect(def.x, y, 24, 24), parent, def.command);
    button->setToolTip(tip);
    button->SetBkColor(g_crSkin1);
    button->LoadIcon(QString::fromLatin1(def.icon), iconSize, iconSize, 0);
    return button;
}
