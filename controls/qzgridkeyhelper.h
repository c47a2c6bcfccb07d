#pragma once
// Data-entry keys for a grid: Enter and the arrows move across row ends to the next or previous
// editable cell, Delete and Backspace empty a cell, Insert and the input-method key open the editor.
// The owning dialog forwards the grid's key events to it.

class QWidget;
class QZGridCtrl;

class QZGridKeyHelper
{
public:
    // A widget that is not a grid leaves the helper without one: then every call does nothing.
    explicit QZGridKeyHelper(QWidget* grid);
    virtual ~QZGridKeyHelper();

    long FirstEditRow() const;
    long FirstEditCol() const;
    // -1 takes the current row or column.
    void MoveNextCell(long row = -1, long col = -1);
    void MovePrevCell(long row = -1, long col = -1);
    // The grid's key-down event; setting the key code to 0 eats the key.
    void HandleKeyDown(int* keyCode, int shift);
    // The grid's key-down event while a cell editor is open.
    void HandleKeyDownEdit(long row, long col, int* keyCode, int shift);

    QZGridCtrl* m_pGrid = nullptr;
    QWidget* m_pWnd = nullptr;
};
