#pragma once
// The data-entry grid of the dialogs. Rows and columns are numbered from 0 and the fixed rows and
// columns (row 0 and column 0 by default) are cells of the grid itself, so callers keep the
// numbers of their layouts. The current cell moves only through the grid: every move first asks
// BeforeRowColChange (cancellable; a handler may set the current row or column meanwhile), and
// every edit is committed only after ValidateEdit lets it through. Connect the events that carry a
// pointer directly (the default within one thread).

#include "wintypes.h"

#include <QTableWidget>

class QLineEdit;

class QZGridCtrl : public QTableWidget
{
    Q_OBJECT
public:
    // Property codes of Cell().
    static constexpr int kCellText = 0;
    static constexpr int kCellBackColor = 6;
    // Edit modes of SetEditable().
    static constexpr int kEditNone = 0;
    static constexpr int kEditKbdMouse = 2;
    // Redraw modes of SetRedraw().
    static constexpr int kRedrawOff = 0;
    static constexpr int kRedrawBuffered = 2;

    explicit QZGridCtrl(QWidget* parent = nullptr);

    int Rows() const { return rowCount(); }
    void SetRows(int rows);
    int Cols() const { return columnCount(); }
    void SetCols(int cols);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int rows);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int cols);
    int FrozenRows() const { return m_frozenRows; }
    void SetFrozenRows(int rows) { m_frozenRows = rows; }
    int FrozenCols() const { return m_frozenCols; }
    void SetFrozenCols(int cols) { m_frozenCols = cols; }

    // The current cell. Setting it runs the move events like a user's move.
    int Row() const { return m_row; }
    void SetRow(int row);
    int Col() const { return m_col; }
    void SetCol(int col);
    void Select(int row, int col);
    void ShowCell(int row, int col);

    // The current cell's text; while an editor is open, the editor's text.
    QString Text() const;
    void SetText(const QString& text);
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    double ValueMatrix(int row, int col) const;
    // Sets a property of every cell of a range: kCellText (a QString) or kCellBackColor (a COLORREF).
    void Cell(int property, int row1, int col1, int row2, int col2, const QVariant& value);
    COLORREF CellBackColor(int row, int col) const;

    int Redraw() const { return m_redraw; }
    void SetRedraw(int mode);

    int ColWidth(int col) const { return columnWidth(col); }
    void SetColWidth(int col, int width) { setColumnWidth(col, width); }
    // The fixed rows stay in view when the rows scroll: this view shows them over the top rows.
    QTableView* FixedRowView() const { return m_fixedView; }
    int ClientWidth() const;
    bool RowHidden(int row) const { return isRowHidden(row); }
    void SetRowHidden(int row, bool hidden) { setRowHidden(row, hidden); }
    bool ColHidden(int col) const { return isColumnHidden(col); }
    void SetColHidden(int col, bool hidden);

    int Editable() const { return m_editable; }
    void SetEditable(int mode) { m_editable = mode; }
    // The open cell editor, or null.
    QLineEdit* EditWindow() const { return m_editor; }
    // Opens the editor on the current cell (after BeforeEdit) when editing is allowed. Its text is
    // selected, so typing replaces it as in any spreadsheet; EditCellInPlace (F2, a double-click) puts
    // the caret at the end of the text instead, also in an editor already open.
    void EditCell();
    void EditCellInPlace();
    // Commits the open editor through ValidateEdit; false when the edit was refused.
    bool CommitEdit();
    // Closes the open editor without committing.
    void CancelEdit();

signals:
    void BeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool* cancel);
    void AfterRowColChange(int oldRow, int oldCol, int newRow, int newCol);
    void KeyDown(int* keyCode, int shift);
    void KeyDownEdit(int row, int col, int* keyCode, int shift);
    void BeforeEdit(int row, int col, bool* cancel);
    void ValidateEdit(int row, int col, bool* cancel);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool MoveTo(int row, int col);
    void SetCurrentDirect(int row, int col);
    bool IsFixed(int row, int col) const { return row < m_fixedRows || col < m_fixedCols; }
    QTableWidgetItem* EnsureItem(int row, int col);
    void StyleItem(QTableWidgetItem* item, int row, int col) const;
    void RestyleAll();
    void PlaceEditor();
    void SyncFixedRows();
    int FixedRowsHeight() const;
    void CloseEditor();
    bool OpenEditor();
    bool HandleEditorKey(QKeyEvent* event);
    bool HandleEditorMouse(QEvent* event);
    void MoveByKey(int virtualKey);

    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_frozenRows = 0;
    int m_frozenCols = 0;
    int m_row = -1;
    int m_col = -1;
    int m_redraw = kRedrawBuffered;
    int m_editable = kEditNone;
    bool m_inBeforeMove = false;
    bool m_committing = false;
    QLineEdit* m_editor = nullptr;
    QTableView* m_fixedView = nullptr;
    int m_editRow = -1;
    int m_editCol = -1;
    // The last press on the editor ended its whole-text selection: the double-click it starts edits there.
    bool m_pressEndedSelection = false;
};
