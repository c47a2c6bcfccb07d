#pragma once
// The small 24 x 24 tool buttons of the main window's panes: skinned, on the skin colour, with a tool tip
// and an icon.

#include <QString>

class QWidget;
class QZIconButton;

struct PaneToolButton
{
    int command;
    const char* tip;
    const char* icon;
    int x;
};

QZIconButton* CreatePaneToolButton(const PaneToolButton& def, QWidget* parent, int y, int iconSize = 16);
