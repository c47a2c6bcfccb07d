#pragma once
// The main window's menus and keys: the main menus of the three tabs, the pop-ups of the right pane's view
// buttons, the context menus, the bottom bar's pop-ups, and the key table. A menu item's command number is
// its action's data().

#include <QKeyCombination>
#include <QList>

class QMenu;
class QMenuBar;
class QWidget;

namespace MainMenu {
constexpr int Library = 196;
constexpr int Unsorted = 231;
constexpr int Search = 229;
constexpr int ViewLibrary = 230;
constexpr int ViewOther = 228;
constexpr int Context = 195;
constexpr int Bar = 163;
} // namespace MainMenu

// Fills a menu bar with main menu 196, 231 or 229.
void BuildMainMenu(QMenuBar* bar, int menu);
// A menu whose sub-menus are those of menu 230, 228, 195 or 163.
QMenu* BuildPopupMenu(int menu, QWidget* parent);
// The action of a command anywhere in a menu (sub-menus included), or null.
class QAction;
QAction* FindCommand(const QWidget* menu, int id);
// The command of a key (numeric-pad keys count as their main keys); 0 for none.
int AcceleratorCommand(QKeyCombination key);
// Every command the key table names, once each.
QList<int> AcceleratorCommands();
// Keys that an edit field takes for itself: letters, digits, arrows, Enter, Delete, F2 without Ctrl or Alt.
bool IsEditingKey(QKeyCombination key);
