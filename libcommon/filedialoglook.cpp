#include "filedialoglook.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QPointer>
#include <QTreeView>

namespace {

// Columns of the file dialog's detail view: the name, then size, type and date.
constexpr int kNameColumn = 0;
constexpr QSize kSmallestDialog(620, 360);

class FileDialogWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                ApplyFileDialogLook(dialog);
        return false;
    }
};

} // namespace

void ApplyFileDialogLook(QFileDialog* dialog)
{
    auto* view = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
    if (!view)
        return;
    // Smaller, the name column would leave nothing for the names or push the others out of sight.
    dialog->setMinimumSize(dialog->minimumSize().expandedTo(kSmallestDialog));
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    // Rows arriving later (the folder is read in the background) widen their columns as they come.
    for (int column = 0; column < header->count(); ++column)
        header->setSectionResizeMode(column, column == kNameColumn ? QHeaderView::Stretch
                                                                   : QHeaderView::ResizeToContents);
}

void InstallFileDialogLook()
{
    static QPointer<FileDialogWatcher> watcher;
    if (!qApp || watcher)
        return;
    watcher = new FileDialogWatcher(qApp);
    qApp->installEventFilter(watcher);
}
