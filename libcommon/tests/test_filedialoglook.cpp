// Qt's file dialogs show their size, type and date columns whole, at the default and the smallest size,
// also when the dialog comes from one of QFileDialog's static functions.

#include "filedialoglook.h"
#include "qttranslations.h"
#include "sandbox.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A folder with a few files, one of them large enough for a wide size text.
QString FolderWithFiles()
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("ファイル選択"));
    for (const char* name : {"PHOTO.XML", "INDEX_C.XML", "工事写真一覧.xml"}) {
        QFile file(folder + QString::fromUtf8(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(1536 * 1024, 'x'));
    }
    return folder;
}

// Waits until the dialog's view lists the folder (it is read in the background).
QTreeView* ListedView(QFileDialog* dialog, int rows)
{
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    for (int i = 0; view && i < 500 && view->model()->rowCount(view->rootIndex()) < rows; ++i) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    QApplication::processEvents();
    return view;
}

// Every column after the name is at least as wide as its header and each row's text with the
// delegate's margins.
void ExpectWholeColumns(QTreeView* view, const char* where)
{
    QHeaderView* header = view->header();
    ASSERT_GE(header->count(), 4) << where;
    const QAbstractItemModel* model = view->model();
    const QFontMetrics metrics(view->font());
    for (int column = 1; column < 4; ++column) {
        int needed = header->sectionSizeHint(column);
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QString text = model->index(row, column, view->rootIndex()).data().toString();
            needed = std::max(needed, metrics.horizontalAdvance(text) + 6);
        }
        EXPECT_GE(header->sectionSize(column), needed) << where << " column " << column;
    }
}

} // namespace

TEST(FileDialogLook, SizeTypeAndDateColumnsShowWhole)
{
    std::unique_ptr<QTranslator> translator(InstallQtTranslations());
    InstallFileDialogLook();
    const QString folder = FolderWithFiles();
    QFileDialog dialog(nullptr, QStringLiteral("PHOTO.XMLファイル取り込み"), folder,
                       QStringLiteral("XMLファイル (*.xml *.XML)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    QTreeView* view = ListedView(&dialog, 3);
    ASSERT_NE(view, nullptr);
    ExpectWholeColumns(view, "default size");
    EXPECT_GE(view->header()->sectionSize(0), 100); // the names keep the rest
    dialog.grab().save(qEnvironmentVariable("TOVIK_SHOT_DIR", TestSandbox::Root()) +
                       QStringLiteral("/filedialog-default.png"));

    dialog.resize(1, 1); // as small as it lets itself be
    QApplication::processEvents();
    ExpectWholeColumns(view, "smallest size");
    EXPECT_GE(view->header()->sectionSize(0), 100);
    EXPECT_LE(view->header()->length(), view->viewport()->width()); // nothing out of sight
    dialog.grab().save(qEnvironmentVariable("TOVIK_SHOT_DIR", TestSandbox::Root()) +
                       QStringLiteral("/filedialog-smallest.png"));
}

TEST(FileDialogLook, TheStaticFunctionsDialogsToo)
{
    InstallFileDialogLook();
    const QString folder = FolderWithFiles();
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTreeView* view = ListedView(dialog, 3);
        ASSERT_NE(view, nullptr);
        ExpectWholeColumns(view, "static");
        checked = true;
        dialog->reject();
    });
    QFileDialog::getOpenFileName(nullptr, QStringLiteral("開く"), folder, QString(), nullptr,
                                 QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(checked);
}
