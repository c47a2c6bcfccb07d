/*
 * Moves the current cell of a grid and edits its contents in response to key codes passed in by
 * pointer. HandleKeyDown works on the grid itself and HandleKeyDownEdit on keys typed in an open
 * editor; both hand cell moves to MoveNextCell and MovePrevCell. These search for a target with
 * local row and column values and touch the grid only once one is found, so a failed search
 * changes nothing.
 */
#include "qzgridkeyhelper.h"

#include "qzgridctrl.h"
#include "virtualkeys.h"

QZGridKeyHelper::QZGridKeyHelper(QWidget* grid) : m_pGrid(qobject_cast<QZGridCtrl*>(grid)), m_pWnd(grid) {}

QZGridKeyHelper::~QZGridKeyHelper() = default;

long QZGridKeyHelper::FirstEditRow() const
{
    return m_pGrid ? m_pGrid->FixedRows() + m_pGrid->FrozenRows() : 0;
}

long QZGridKeyHelper::FirstEditCol() const
{
    return m_pGrid ? m_pGrid->FixedCols() + m_pGrid->FrozenCols() : 0;
}

void QZGridKeyHelper::MoveNextCell(long row, long col)
{
    if (!m_pGrid)
        return;
    if (row == -1)
        row = m_pGrid->Row();
    if (col == -1)
        col = m_pGrid->Col();
    // Stepping before testing means the start cell is never the result. With 5 columns, 1 fixed
    // and none frozen, (2, 4) steps to column 5, wraps to (3, 1), and goes on while that column is
    // hidden. Running out of rows ends the search without a move.
    do {
        ++col;
        if (col >= m_pGrid->Cols()) {
            col = FirstEditCol();
            ++row;
            if (row >= m_pGrid->Rows())
                return;
        }
    } while (m_pGrid->ColHidden(int(col)));
    m_pGrid->Select(int(row), int(col));
    m_pGrid->ShowCell(int(row), int(col));
}

void QZGridKeyHelper::MovePrevCell(long row, long col)
{
    if (!m_pGrid)
        return;
    if (row == -1)
        row = m_pGrid->Row();
    if (col == -1)
        col = m_pGrid->Col();
    // The mirror search: left of the first editable column it continues at the last column of the
    // row above, and it gives up above the first editable row.
    do {
        --col;
        if (col < FirstEditCol()) {
            col = m_pGrid->Cols() - 1;
            --row;
            if (row < FirstEditRow())
                return;
        }
    } while (m_pGrid->ColHidden(int(col)));
    m_pGrid->Select(int(row), int(col));
    m_pGrid->ShowCell(int(row), int(col));
}

void QZGridKeyHelper::HandleKeyDown(int* keyCode, int shift)
{
    if (!m_pGrid || !keyCode)
        return;
    const int key = *keyCode;
    const bool editingAllowed = m_pGrid->Editable() != QZGridCtrl::kEditNone;
    if (key == VirtualKey::Delete || key == VirtualKey::Back) {
        if (m_pGrid->Row() >= FirstEditRow() && m_pGrid->Col() >= FirstEditCol() && editingAllowed) {
            // The key is eaten only when a cell was really emptied; in fixed or frozen cells, or
            // with editing off, the code stays as it came.
            m_pGrid->SetTextMatrix(m_pGrid->Row(), m_pGrid->Col(), QString());
            *keyCode = 0;
        }
        return;
    }
    if (key == VirtualKey::Insert) {
        if (editingAllowed)
            m_pGrid->EditCellInPlace(); // the caret goes to the end of the text
        return;
    }
    const bool shifted = (shift & VirtualKey::ShiftMask) != 0;
    // With an editor open the arrow is left alone. Otherwise it is eaten even if no further cell
    // exists.
    if (key == VirtualKey::Right && !shifted && !m_pGrid->EditWindow()) {
        *keyCode = 0;
        MoveNextCell(-1, -1);
        return;
    }
    if (key == VirtualKey::Left && !shifted && !m_pGrid->EditWindow()) {
        *keyCode = 0;
        MovePrevCell(-1, -1);
        return;
    }
    if (key == VirtualKey::ProcessKey && editingAllowed)
        m_pGrid->EditCell();
}

void QZGridKeyHelper::HandleKeyDownEdit(long, long, int* keyCode, int)
{
    if (!m_pGrid || !keyCode)
        return;
    // The row and column arguments are ignored: the move starts from the grid's current cell. The
    // key code is not cleared here.
    if (*keyCode == VirtualKey::Return)
        MoveNextCell(-1, -1);
}
