/*
 * Connects a project shelf with the grid that describes its current item. SetupInfoGrid has to run
 * first, since it creates the two columns and header row that ShowInfo writes below. Fill reloads
 * the shelf from an archive and ends in ShowInfo on each path, so the grid never keeps a project
 * of the previous archive.
 */
#include "projectshelf.h"

#include "fileimagelist.h"
#include "projectlibrary.h"
#include "qzgridctrl.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>

namespace ProjectShelf {

namespace {
// The header plus the 27 rows of ProjectLibrary::InfoRows; a row added there needs this count
// raised too.
constexpr int kInfoRows = 28;
} // namespace

void SetupInfoGrid(QZGridCtrl* grid)
{
    grid->SetCols(2);
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    grid->SetRows(1);
    grid->SetTextMatrix(0, 0, QStringLiteral("項目"));
    grid->SetTextMatrix(0, 1, QStringLiteral("内容"));
    grid->SetColWidth(0, 120);
    grid->SetColWidth(1, 160);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->SetEditable(QZGridCtrl::kEditNone);
    grid->setMinimumWidth(120);
}

int Fill(CFileImageList* shelf, QZGridCtrl* grid, const QString& archivePath)
{
    shelf->DeleteAllItems();
    if (archivePath.isEmpty()) {
        ShowInfo(shelf, grid, -1);
        return 0;
    }
    // Override cursors stack, so this one needs its restore below; an early return placed between
    // them would leave the wait cursor on.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    shelf->SetRedraw(0);
    for (const ProjectLibrary::ProjectEntry& project : ProjectLibrary::ListProjects(archivePath)) {
        FileImageListItem item;
        item.index = -1;
        item.path = project.folder;
        item.info = project.info;
        shelf->InsertItem(&item);
    }
    shelf->SetRedraw(1);
    QGuiApplication::restoreOverrideCursor();
    const int count = shelf->GetItemCount();
    if (count == 0) {
        ShowInfo(shelf, grid, -1);
        return 0;
    }
    shelf->SetCurSel(0, 1);
    ShowInfo(shelf, grid, 0);
    return count;
}

void ShowInfo(const CFileImageList* shelf, QZGridCtrl* grid, int index)
{
    FileImageListItem item;
    // The range is checked before GetItem is called, and a failed read is treated like a bad
    // index: the grid shrinks to its header.
    if (index < 0 || index >= shelf->GetItemCount() || shelf->GetItem(index, &item) < 0) {
        grid->SetRows(1);
        return;
    }
    grid->SetRedraw(QZGridCtrl::kRedrawOff);
    grid->SetRows(kInfoRows);
    const QList<QPair<QString, QString>> rows = ProjectLibrary::InfoRows(item.info);
    for (int r = 0; r < rows.size(); ++r) {
        grid->SetTextMatrix(r + 1, 0, rows.at(r).first);
        grid->SetTextMatrix(r + 1, 1, rows.at(r).second);
    }
    grid->SetRedraw(QZGridCtrl::kRedrawBuffered);
    // The bar is hidden by SetupInfoGrid, but its value still sets the scroll offset, so the view
    // is put back to the left edge.
    grid->horizontalScrollBar()->setValue(0);
}

} // namespace ProjectShelf
