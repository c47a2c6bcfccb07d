#pragma once
// Small window helpers shared by the dialogs and panes.

#include "settingkeys.h"
#include "wintypes.h"

#include <QRect>
#include <QString>
#include <QStringList>

class QKeyEvent;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class QZToolButton;

// The standard tool-button look: caption shown in 0x333333, the given background, frame and face
// colours, the raised hover edge when framed, and a 16 x 16 icon of the program's resources when
// iconName is not empty.
void SetupToolButton(QZToolButton* button, COLORREF back, COLORREF frame, BOOL framed, BOOL gradient,
                     COLORREF fill, COLORREF fill2, const QString& iconName = QString());
// The small framed "追加"/"変更"/"削除" button under the master lists and trees.
QZToolButton* MakeMasterToolButton(QWidget* parent, const QString& text);

// Enter as Tab in data-entry dialogs: for Enter or Return, sends Tab (Shift+Enter: Shift+Tab) to the
// focused widget and returns true, so that the caller drops the Enter. Other keys: false.
bool EnterToTab(QKeyEvent* event);
// Applies EnterToTab to every key press inside the dialog.
void InstallEnterToTab(QWidget* dialog);

// The widget's text (a line edit's, label's, button's or combo box's; else its window title)
// without leading and trailing white space.
QString GetTrimmedWindowText(const QWidget* widget);
// The first 19 characters of the widget's text as a real number.
double GetWindowReal(const QWidget* widget);
// The widget's rectangle in its parent's coordinates.
QRect GetChildRect(const QWidget* widget);
// Repaints the child's rectangle in the parent.
void InvalidateChild(QWidget* parent, const QWidget* child, BOOL erase);
// The top-level window that holds the widget.
QWidget* FindTopLevelWindow(QWidget* widget);
// The part of the parent's client area right of left, below top, left of right and above bottom
// (the client edges where a neighbour is null), shrunk by the margins.
QRect GetRectBetween(const QWidget* parent, const QWidget* left, const QWidget* top, const QWidget* right,
                     const QWidget* bottom, int ml, int mt, int mr, int mb);

// A window rectangle kept in g_regUser (RectSetting: "<prefix>left" ... "<prefix>bottom"). Restoring reads it
// with the current rectangle as default and brings its left and top edges between 0 and 64 pixels short of
// the screen's far edges. KeepSize moves the window with its size kept and ignores a rectangle smaller than
// the window's minimum size; KeepFarEdges keeps the right and bottom edges where they were, so the size
// changes, and ignores a rectangle left empty.
enum class WindowRectFit
{
    KeepSize,
    KeepFarEdges
};
void RestoreWindowRect(QWidget* window, const RectSetting& setting,
                       WindowRectFit fit = WindowRectFit::KeepSize);
void SaveWindowRect(const QWidget* window, const RectSetting& setting);
inline void RestoreWindowRect(QWidget* window, const QString& key, const QString& prefix,
                              WindowRectFit fit = WindowRectFit::KeepSize)
{
    RestoreWindowRect(window, RectSetting{key, prefix}, fit);
}
inline void SaveWindowRect(const QWidget* window, const QString& key, const QString& prefix)
{
    SaveWindowRect(window, RectSetting{key, prefix});
}

// The folder picker (folders only); the chosen folder ending with '/', or an empty text when cancelled.
QString BrowseForFolder(QWidget* owner, const QString& initialFolder = QString(),
                        const QString& title = QString());
// The texts of the item and its ancestors from the root down, each followed by '/'
// (the current item when item is null).
QString GetTreeItemPath(const QTreeWidget* tree, const QTreeWidgetItem* item = nullptr);
// Text that Shift-JIS cannot hold is refused where it is typed: shows "使用できない文字が含まれています。"
// with the characters concerned and returns false; true when the text can be encoded.
bool CheckEncodableText(QWidget* owner, const QString& text, const QString& caption);

// ShellFileOperation (core/fileoperation.h) run for a window: its questions are asked over owner, and
// its failure is shown there unless flags hold FOF_NOERRORUI.
int ShellFileOperation(QWidget* owner, unsigned operation, const QStringList& from, const QStringList& to,
                       unsigned flags, const QString& title = QString());
