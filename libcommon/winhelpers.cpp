/*
 * Gives dialogs and panes shared helpers for button looks, keyboard movement, widget text, layout
 * arithmetic, folder picking and window placement. The keyboard part lives on after its call:
 * InstallEnterToTab leaves a filter on the application, which hands key presses inside its dialog
 * to EnterToTab. Window placement works as a pair, SaveWindowRect writing through the RectSetting
 * that RestoreWindowRect later reads. The file operation wrapper adds questions and error messages
 * to the core function of the same name.
 */
#include "winhelpers.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "codec.h"
#include "fileoperation.h"

#include "qztoolbutton.h"
#include "settingkeys.h"
#include "settings.h"
#include "texthelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QScreen>
#include <QTreeWidget>

namespace {

constexpr COLORREF kToolCaption = 0x333333;
constexpr int kToolIconSize = 16;
constexpr int kRealTextChars = 19;

// Lives as a child of the dialog, so it is deleted with it, and Qt then drops the filter from the
// application.
class EnterToTabFilter : public QObject
{
public:
    explicit EnterToTabFilter(QWidget* dialog) : QObject(dialog), m_dialog(dialog)
    {
        // Installed on the application, not the dialog, because a filter on the dialog would miss
        // the keys sent straight to its child widgets.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sees the whole application's events. Comparing the window leaves other
        // windows alone, including a message box opened over this dialog.
        if (!widget || widget->window() != m_dialog)
            return false;
        // The Tab press that EnterToTab sends passes through here again; it is not Enter, so it
        // gets false and travels on to the widget.
        return EnterToTab(static_cast<QKeyEvent*>(event));
    }

private:
    QWidget* m_dialog;
};

} // namespace

QZToolButton* MakeMasterToolButton(QWidget* parent, const QString& text)
{
    auto* button = new QZToolButton(parent);
    button->setText(text);
    SetupToolButton(button, 0xA7BBE2, g_crSkin4, 1, 0, 0xE0F3FF, 0xA1B5E0);
    button->setMinimumSize(56, 24);
    return button;
}

void SetupToolButton(QZToolButton* button, COLORREF back, COLORREF frame, BOOL framed, BOOL gradient,
                     COLORREF fill, COLORREF fill2, const QString& iconName)
{
    if (!button)
        return;
    button->m_bShowCaption = 1;
    button->SetTextColor(kToolCaption);
    button->SetBkColor(back);
    button->SetFrameColor(frame);
    button->SetFramed(framed);
    button->SetGradient(gradient);
    button->SetFillColor(fill);
    button->SetFillColor2(fill2);
    // The hover edge follows the framed flag, so an unframed button gets none.
    button->SetHoverEdge(framed);
    if (!iconName.isEmpty())
        button->LoadIcon(iconName, kToolIconSize, kToolIconSize, button->m_nIconPos);
    button->update();
}

bool EnterToTab(QKeyEvent* event)
{
    if (!event || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter))
        return false;
    QWidget* focus = QApplication::focusWidget();
    // Without a focused widget there is nothing to move from, but the Enter still counts as
    // handled and is dropped.
    if (!focus)
        return true;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int key = shift ? Qt::Key_Backtab : Qt::Key_Tab;
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(focus, &press);
    // The Tab press has usually moved the focus by now, so the release goes to the newly focused
    // widget, as with a real key. The old widget gets it only when nothing has the focus.
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : focus, &release);
    return true;
}

void InstallEnterToTab(QWidget* dialog)
{
    if (dialog)
        new EnterToTabFilter(dialog);
}

QString GetTrimmedWindowText(const QWidget* widget)
{
    if (!widget)
        return QString();
    // A combo box has no "text" property, so without this branch its window title would be
    // returned instead of the current entry.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText().trimmed();
    const QVariant text = widget->property("text");
    if (text.isValid())
        return text.toString().trimmed();
    return widget->windowTitle().trimmed();
}

double GetWindowReal(const QWidget* widget)
{
    // The text is trimmed before it is cut, so leading blanks do not use up any of the 19
    // characters.
    return ParseReal(GetTrimmedWindowText(widget).left(kRealTextChars));
}

QRect GetChildRect(const QWidget* widget)
{
    return widget ? widget->geometry() : QRect();
}

void InvalidateChild(QWidget* parent, const QWidget* child, BOOL)
{
    if (parent && child)
        parent->update(child->geometry());
}

QWidget* FindTopLevelWindow(QWidget* widget)
{
    return widget ? widget->window() : nullptr;
}

QRect GetRectBetween(const QWidget* parent, const QWidget* left, const QWidget* top, const QWidget* right,
                     const QWidget* bottom, int ml, int mt, int mr, int mb)
{
    if (!parent)
        return QRect();
    const QRect client = parent->rect();
    // The far edge is x plus width, because QRect::right() is one pixel less. With a left
    // neighbour at x 10, width 50, and a right one at x 200, margins of 4 give l = 64, r = 196 and
    // a width of 132. Neighbours must be children of parent, as geometry() is in parent
    // coordinates; if they overlap, the size can become negative.
    int l = left ? left->geometry().x() + left->width() : client.left();
    int t = top ? top->geometry().y() + top->height() : client.top();
    int r = right ? right->geometry().x() : client.left() + client.width();
    int b = bottom ? bottom->geometry().y() : client.top() + client.height();
    l += ml;
    t += mt;
    r -= mr;
    b -= mb;
    return QRect(l, t, r - l, b - t);
}

QString BrowseForFolder(QWidget* owner, const QString& initialFolder, const QString& title)
{
    const QString caption = title.isEmpty() ? QStringLiteral("フォルダを選んで下さい") : title;
    return AppPaths::WithSlash(
        QFileDialog::getExistingDirectory(owner, caption, initialFolder, QFileDialog::ShowDirsOnly));
}

QString GetTreeItemPath(const QTreeWidget* tree, const QTreeWidgetItem* item)
{
    if (!item && tree)
        item = tree->currentItem();
    QString path;
    // Climbs from the item to its root, putting each text in front: for B below A the path grows
    // from "B/" to "A/B/".
    for (; item; item = item->parent())
        path.prepend(item->text(0) + '/');
    return path;
}

bool CheckEncodableText(QWidget* owner, const QString& text, const QString& caption)
{
    if (Sjis::CanEncode(text))
        return true;
    AppMsgBox(owner, QStringLiteral("使用できない文字が含まれています。\n%1").arg(Sjis::Unencodable(text)),
              caption, MB_ICONEXCLAMATION);
    return false;
}

void RestoreWindowRect(QWidget* window, const RectSetting& setting, WindowRectFit fit)
{
    constexpr int kKeepVisible = 64;
    const auto [left, top, right, bottom] = setting.Get(RectSetting::EdgesOf(window->geometry()));
    const QRect screen = window->screen() ? window->screen()->geometry() : QRect(0, 0, 1600, 1000);
    // On a screen 1920 wide, a stored left of 1900 becomes 1856 and one of -20 becomes 0.
    const int x = std::max(0, std::min(left, screen.width() - kKeepVisible));
    const int y = std::max(0, std::min(top, screen.height() - kKeepVisible));
    // With left 1900 and right 2300 on that screen, KeepFarEdges gives a width of 2300 - 1856 =
    // 444, while KeepSize keeps 400.
    if (fit == WindowRectFit::KeepFarEdges) {
        if (right > x && bottom > y)
            window->setGeometry(x, y, right - x, bottom - y);
        return;
    }
    const int width = right - left;
    const int height = bottom - top;
    // The lower bound of 1 also refuses empty or reversed rectangles when the window has no
    // minimum size.
    if (width < std::max(1, window->minimumWidth()) || height < std::max(1, window->minimumHeight()))
        return;
    window->setGeometry(x, y, width, height);
}

void SaveWindowRect(const QWidget* window, const RectSetting& setting)
{
    setting.Set(window->geometry());
}

int ShellFileOperation(QWidget* owner, unsigned operation, const QStringList& from, const QStringList& to,
                       unsigned flags, const QString& title)
{
    CoreError error;
    const int result = ShellFileOperation(operation, from, to, flags, title, &error, AppQuestion(owner));
    // The code is returned whether or not a message appears, so callers must not report the same
    // failure again.
    if (result != 0 && !(flags & FOF_NOERRORUI))
        AppMsgBox(owner, error);
    return result;
}
