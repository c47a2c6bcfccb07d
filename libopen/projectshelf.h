#pragma once
// The project shelf and its information grid as the dialogs that pick a project fill them: the projects
// of one archive as spines, and the current project's information in a read-only two-column grid.

#include <QString>

class CFileImageList;
class QZGridCtrl;

namespace ProjectShelf {

// The grid's columns, header row and widths; read-only.
void SetupInfoGrid(QZGridCtrl* grid);
// The archive's projects onto the shelf (an empty path empties it), the first made current and shown in
// the grid (or the grid left with its header row). The count.
int Fill(CFileImageList* shelf, QZGridCtrl* grid, const QString& archivePath);
// The shelf item's information in rows 1 to 27; an index outside the shelf leaves the header row alone.
void ShowInfo(const CFileImageList* shelf, QZGridCtrl* grid, int index);

} // namespace ProjectShelf
