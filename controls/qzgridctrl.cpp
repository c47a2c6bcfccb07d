/*
 * A grid with its own cursor (m_row, m_col), fixed header cells and an in-place line edit, built
 * on QTableWidget with Qt's own editing switched off. Keys and clicks lead to MoveTo, which
 * commits an open edit, lets a handler refuse or redirect the move and then sets the cursor. An
 * edit begins in OpenEditor and ends by storing its text in CommitEdit or dropping it in
 * CancelEdit. While the rows are scrolled, a second view keeps the fixed ones in sight. Handlers
 * answer through pointers to locals, so they must be connected directly, and state is checked
 * again after they return.
 */
#include "qzgridctrl.h"

#include "colorref.h"
#include "virtualkeys.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>

QZGridCtrl::QZGridCtrl(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Leaves Tab to move the focus between widgets rather than between cells.
    setTabKeyNavigation(false);
    setAttribute(Qt::WA_InputMethodEnabled);
    // An open editor has to follow its cell when a column or row changes size.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceEditor(); });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceEditor(); });

    m_fixedView = new QTableView(this);
    // Both views share the model, so texts and colours appear in the second one without copying.
    m_fixedView->setModel(model());
    m_fixedView->horizontalHeader()->hide();
    m_fixedView->verticalHeader()->hide();
    m_fixedView->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_fixedView->setFrameShape(QFrame::NoFrame);
    m_fixedView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixedView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixedView->setSelectionMode(QAbstractItemView::NoSelection);
    m_fixedView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fixedView->setFocusPolicy(Qt::NoFocus);
    m_fixedView->hide();
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_fixedView,
            [this](int col, int, int size) { m_fixedView->setColumnWidth(col, size); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_fixedView->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { SyncFixedRows(); });
    SetRows(2);
    SetCols(2);
}

void QZGridCtrl::SetRows(int rows)
{
    // An open edit is dropped rather than committed, since its cell may be gone afterwards.
    CancelEdit();
    setRowCount(qMax(0, rows));
    RestyleAll();
    SyncFixedRows();
    // Pulls the cursor back among the scrolling rows. With one fixed row, cutting the grid to 5
    // rows takes cursor row 7 to 4, and row 0 goes to 1; if only fixed rows remain the result is
    // -1, no cursor row.
    int row = m_row;
    if (row >= rowCount() || row < m_fixedRows)
        row = rowCount() > m_fixedRows ? (row >= rowCount() ? rowCount() - 1 : m_fixedRows) : -1;
    SetCurrentDirect(row, m_col);
}

void QZGridCtrl::SetCols(int cols)
{
    CancelEdit();
    setColumnCount(qMax(0, cols));
    RestyleAll();
    int col = m_col;
    if (col >= columnCount() || col < m_fixedCols)
        col = columnCount() > m_fixedCols ? (col >= columnCount() ? columnCount() - 1 : m_fixedCols) : -1;
    SetCurrentDirect(m_row, col);
}

void QZGridCtrl::SetFixedRows(int rows)
{
    m_fixedRows = qMax(0, rows);
    // Setting the same count again restyles the cells and moves the cursor out of rows that have
    // just become fixed.
    SetRows(rowCount());
}

void QZGridCtrl::SetColHidden(int col, bool hidden)
{
    setColumnHidden(col, hidden);
    m_fixedView->setColumnHidden(col, hidden);
}

// Hidden rows add nothing, and a fixed count beyond the row count is cut to the rows that exist.
int QZGridCtrl::FixedRowsHeight() const
{
    int height = 0;
    for (int row = 0; row < qMin(m_fixedRows, rowCount()); ++row)
        height += isRowHidden(row) ? 0 : rowHeight(row);
    return height;
}

void QZGridCtrl::SyncFixedRows()
{
    if (!m_fixedView)
        return;
    // Shown only while the rows are scrolled: at the top the grid's own fixed rows are in place.
    const bool scrolled = verticalScrollBar()->value() > 0 && m_fixedRows > 0 && rowCount() > m_fixedRows;
    if (!scrolled) {
        m_fixedView->hide();
        return;
    }
    // The second view has the whole model behind it, so the rows after the fixed ones must be
    // hidden there.
    for (int row = 0; row < rowCount(); ++row)
        m_fixedView->setRowHidden(row, row >= m_fixedRows || isRowHidden(row));
    for (int col = 0; col < columnCount(); ++col) {
        m_fixedView->setColumnWidth(col, columnWidth(col));
        m_fixedView->setColumnHidden(col, isColumnHidden(col));
    }
    // The second view is a child of the grid, not of the viewport, so it is placed by the
    // viewport's rectangle in the grid's coordinates.
    const QRect area = viewport()->geometry();
    m_fixedView->setGeometry(area.left(), area.top(), area.width(), FixedRowsHeight());
    m_fixedView->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    m_fixedView->show();
    m_fixedView->raise();
}

void QZGridCtrl::SetFixedCols(int cols)
{
    m_fixedCols = qMax(0, cols);
    SetCols(columnCount());
}

// A move made from code follows the same path as a key: an open edit is committed first, and a
// handler can refuse.
void QZGridCtrl::SetRow(int row)
{
    MoveTo(row, m_col);
}

void QZGridCtrl::SetCol(int col)
{
    MoveTo(m_row, col);
}

void QZGridCtrl::Select(int row, int col)
{
    MoveTo(row, col);
}

void QZGridCtrl::ShowCell(int row, int col)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return;
    scrollTo(model()->index(row, col));
}

// While the cursor's cell is being edited the editor holds the current text; the cell keeps the
// old one until the commit.
QString QZGridCtrl::Text() const
{
    if (m_editor && m_editRow == m_row && m_editCol == m_col)
        return m_editor->text();
    return TextMatrix(m_row, m_col);
}

void QZGridCtrl::SetText(const QString& text)
{
    // Written to the editor, because a later commit would overwrite a text put into the cell.
    if (m_editor && m_editRow == m_row && m_editCol == m_col) {
        m_editor->setText(text);
        return;
    }
    SetTextMatrix(m_row, m_col, text);
}

QString QZGridCtrl::TextMatrix(int row, int col) const
{
    const QTableWidgetItem* cell = item(row, col);
    return cell ? cell->text() : QString();
}

void QZGridCtrl::SetTextMatrix(int row, int col, const QString& text)
{
    if (QTableWidgetItem* cell = EnsureItem(row, col))
        cell->setText(text);
}

// Group commas are removed first, so "1,250" gives 1250. Empty or non-numeric text gives 0, which
// callers cannot tell from a real zero.
double QZGridCtrl::ValueMatrix(int row, int col) const
{
    QString text = TextMatrix(row, col).trimmed();
    text.remove(QLatin1Char(','));
    bool ok = false;
    double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

// The corners may come in any order and both are included: rows 3 to 1 cover 1, 2 and 3. Positions
// outside the grid are skipped.
void QZGridCtrl::Cell(int property, int row1, int col1, int row2, int col2, const QVariant& value)
{
    for (int row = qMin(row1, row2); row <= qMax(row1, row2); ++row) {
        for (int col = qMin(col1, col2); col <= qMax(col1, col2); ++col) {
            QTableWidgetItem* cell = EnsureItem(row, col);
            if (!cell)
                continue;
            if (property == kCellText)
                cell->setText(value.toString());
            else if (property == kCellBackColor)
                cell->setBackground(ColorFromRef(COLORREF(value.toUInt())));
        }
    }
}

COLORREF QZGridCtrl::CellBackColor(int row, int col) const
{
    const QTableWidgetItem* cell = item(row, col);
    // A cell without an item or a brush of its own shows the view's base colour.
    if (!cell || cell->background().style() == Qt::NoBrush)
        return RefFromColor(palette().color(QPalette::Base));
    return RefFromColor(cell->background().color());
}

void QZGridCtrl::SetRedraw(int mode)
{
    m_redraw = mode;
    setUpdatesEnabled(mode != kRedrawOff);
    // Nothing was painted while redraw was off, so the whole viewport is refreshed to show the
    // changes made meanwhile.
    if (mode != kRedrawOff)
        viewport()->update();
}

int QZGridCtrl::ClientWidth() const
{
    return viewport()->width();
}

// Selects the whole text, so that typing replaces it. An editor that is already open is left as it
// is.
void QZGridCtrl::EditCell()
{
    if (m_editor || !OpenEditor())
        return;
    m_editor->selectAll();
}

// Also works on an open editor: the caret goes to the end and the selection is dropped, so that
// typing appends.
void QZGridCtrl::EditCellInPlace()
{
    if (!m_editor && !OpenEditor())
        return;
    m_editor->end(false);
}

bool QZGridCtrl::OpenEditor()
{
    if (m_editable == kEditNone || m_editor)
        return false;
    // A cursor of -1 is turned away here as well, since the fixed counts are not below 0.
    if (m_row < m_fixedRows || m_col < m_fixedCols || m_row >= rowCount() || m_col >= columnCount())
        return false;
    bool cancel = false;
    emit BeforeEdit(m_row, m_col, &cancel);
    // The handler may have opened an editor itself, and that one then stays.
    if (cancel || m_editor)
        return false;
    // The edit remembers its own cell, so the commit writes there and not to wherever the cursor
    // is by then.
    m_editRow = m_row;
    m_editCol = m_col;
    m_pressEndedSelection = false;
    m_editor = new QLineEdit(viewport());
    m_editor->setFrame(false);
    m_editor->setText(TextMatrix(m_row, m_col));
    m_editor->installEventFilter(this);
    // Scrolling comes first, so that PlaceEditor finds the cell at its final position.
    ShowCell(m_row, m_col);
    PlaceEditor();
    m_editor->show();
    m_editor->setFocus();
    return true;
}

// Returns true when no editor is left open, including when there was none; callers go on with a
// move only then.
bool QZGridCtrl::CommitEdit()
{
    if (!m_editor)
        return true;
    // A ValidateEdit handler can cause a move or a focus change that leads back here. The nested
    // call reports failure, so the move that asked for it stops.
    if (m_committing)
        return false;
    m_committing = true;
    bool cancel = false;
    emit ValidateEdit(m_editRow, m_editCol, &cancel);
    m_committing = false;
    if (!m_editor)
        return true; // the handler closed it
    if (cancel) {
        m_editor->setFocus();
        return false;
    }
    // Must come before CloseEditor, which resets the edit cell and the editor pointer.
    SetTextMatrix(m_editRow, m_editCol, m_editor->text());
    CloseEditor();
    return true;
}

void QZGridCtrl::CancelEdit()
{
    CloseEditor();
}

void QZGridCtrl::CloseEditor()
{
    if (!m_editor)
        return;
    QLineEdit* editor = m_editor;
    // The members are cleared and the filter removed before hiding, because hiding a focused
    // editor sends a focus-out that eventFilter would answer with a commit.
    m_editor = nullptr;
    m_editRow = m_editCol = -1;
    editor->removeEventFilter(this);
    bool hadFocus = editor->hasFocus();
    editor->hide();
    // This can run inside the editor's own key event, so deletion waits for the event loop.
    editor->deleteLater();
    if (hadFocus)
        setFocus();
}

void QZGridCtrl::PlaceEditor()
{
    if (!m_editor)
        return;
    // visualRect gives viewport coordinates, which fit because the editor is a child of the
    // viewport.
    m_editor->setGeometry(visualRect(model()->index(m_editRow, m_editCol)));
}

bool QZGridCtrl::MoveTo(int row, int col)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return false;
    if (m_inBeforeMove) {
        // A handler of the move event redirects the cursor: that takes effect at once.
        SetCurrentDirect(row, col);
        return true;
    }
    // A move to the current cell fires no events and leaves an open edit alone.
    if (row == m_row && col == m_col) {
        ShowCell(row, col);
        return true;
    }
    if (!CommitEdit())
        return false;
    const int oldRow = m_row;
    const int oldCol = m_col;
    bool cancel = false;
    m_inBeforeMove = true;
    emit BeforeRowColChange(oldRow, oldCol, row, col, &cancel);
    m_inBeforeMove = false;
    if (!cancel)
        SetCurrentDirect(row, col);
    // Compares positions rather than testing cancel, because the handler may have moved the cursor
    // itself. If a move from (2, 1) to (3, 1) is cancelled by a handler that selects (5, 1), the
    // change from (2, 1) to (5, 1) is still reported and the result is false. Without the cancel,
    // the original target (3, 1) wins.
    if (m_row != oldRow || m_col != oldCol) {
        ShowCell(m_row, m_col);
        emit AfterRowColChange(oldRow, oldCol, m_row, m_col);
    }
    return !cancel;
}

// Sets the cursor without events and without committing. A position outside the grid, such as -1,
// is stored too and only clears the selection.
void QZGridCtrl::SetCurrentDirect(int row, int col)
{
    m_row = row;
    m_col = col;
    if (row >= 0 && col >= 0 && row < rowCount() && col < columnCount())
        setCurrentCell(row, col, QItemSelectionModel::ClearAndSelect);
    else
        clearSelection();
}

// Items are made on first need, and setItem passes their ownership to the table. Outside the grid
// the result is null.
QTableWidgetItem* QZGridCtrl::EnsureItem(int row, int col)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return nullptr;
    QTableWidgetItem* cell = item(row, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        StyleItem(cell, row, col);
        setItem(row, col, cell);
    }
    return cell;
}

void QZGridCtrl::StyleItem(QTableWidgetItem* cell, int row, int col) const
{
    if (IsFixed(row, col)) {
        cell->setFlags(Qt::ItemIsEnabled);
        cell->setBackground(palette().color(QPalette::Button));
    } else {
        // Neither kind of cell gets the editable flag, which keeps Qt from opening an editor of
        // its own.
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
}

void QZGridCtrl::RestyleAll()
{
    for (int row = 0; row < rowCount(); ++row) {
        for (int col = 0; col < columnCount(); ++col) {
            // Fixed cells always carry an item so that they paint in the header colour.
            if (IsFixed(row, col))
                EnsureItem(row, col);
            // Other cells are styled here only if they have an item; the rest get their style when
            // EnsureItem creates one.
            if (QTableWidgetItem* cell = item(row, col))
                StyleItem(cell, row, col);
        }
    }
}

void QZGridCtrl::MoveByKey(int virtualKey)
{
    int row = m_row;
    int col = m_col;
    // Looks for a visible column from `from` onwards, in steps of 1 or -1. With column 2 hidden,
    // Right from column 1 lands on 3. A result of -1 means there is none, and the cursor's column
    // stays.
    auto visibleCol = [this](int from, int step) {
        for (int c = from; c >= m_fixedCols && c < columnCount(); c += step) {
            if (!isColumnHidden(c))
                return c;
        }
        return -1;
    };
    // One row less than fits, so that a row of the old page stays in view: a height of 200 with
    // rows of 20 gives 9. A very low viewport still moves by 1.
    const int page = qMax(1, viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()) - 1);
    switch (virtualKey) {
    case VirtualKey::Up:
        row = qMax(m_fixedRows, row - 1);
        break;
    case VirtualKey::Down:
        row = qMin(rowCount() - 1, row + 1);
        break;
    case VirtualKey::Prior:
        row = qMax(m_fixedRows, row - page);
        break;
    case VirtualKey::Next:
        row = qMin(rowCount() - 1, row + page);
        break;
    case VirtualKey::Left: {
        int c = visibleCol(col - 1, -1);
        col = c < 0 ? col : c;
        break;
    }
    case VirtualKey::Right: {
        int c = visibleCol(col + 1, 1);
        col = c < 0 ? col : c;
        break;
    }
    case VirtualKey::Home: {
        int c = visibleCol(m_fixedCols, 1);
        col = c < 0 ? col : c;
        break;
    }
    case VirtualKey::End: {
        int c = visibleCol(columnCount() - 1, -1);
        col = c < 0 ? col : c;
        break;
    }
    default:
        return;
    }
    // At the grid's edge the target equals the cursor, and MoveTo then merely scrolls it into
    // view.
    MoveTo(row, col);
}

void QZGridCtrl::keyPressEvent(QKeyEvent* event)
{
    int key = VirtualKey::FromEvent(event);
    if (key != 0) {
        // The handler may set the key to 0 to swallow it, or to another key, which is then handled
        // in its place.
        emit KeyDown(&key, VirtualKey::ShiftState(event->modifiers()));
        if (key == 0) {
            event->accept();
            return;
        }
    }
    if (m_editor) {
        // The handler opened the editor: typed text goes on to it.
        const QString typed = event->text();
        // Keys such as Enter and Escape carry control characters as their text; the test keeps
        // those out of the cell.
        if (!typed.isEmpty() && typed.at(0).isPrint())
            m_editor->insert(typed);
        event->accept();
        return;
    }
    switch (key) {
    case VirtualKey::Up:
    case VirtualKey::Down:
    case VirtualKey::Left:
    case VirtualKey::Right:
    case VirtualKey::Prior:
    case VirtualKey::Next:
    case VirtualKey::Home:
    case VirtualKey::End:
        MoveByKey(key);
        event->accept();
        return;
    case VirtualKey::Return:
        EditCell();
        event->accept();
        return;
    case VirtualKey::F2:
        EditCellInPlace();
        event->accept();
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && m_editable != kEditNone) {
        // Typing over a cell starts editing with what was typed.
        EditCell();
        // Replaces the old text that OpenEditor loaded. The editor is tested because BeforeEdit
        // can refuse the edit.
        if (m_editor)
            m_editor->setText(text);
        event->accept();
        return;
    }
    event->ignore();
}

void QZGridCtrl::inputMethodEvent(QInputMethodEvent* event)
{
    if (!m_editor) {
        // Composed input is announced as ProcessKey, which a handler can set to 0 to keep the
        // editor shut. Otherwise the editor opens and gets this same event, so the start of the
        // composition is not lost.
        int key = VirtualKey::ProcessKey;
        emit KeyDown(&key, 0);
        if (key != 0 && !m_editor)
            EditCell();
    }
    if (m_editor) {
        QApplication::sendEvent(m_editor, event);
        return;
    }
    QTableWidget::inputMethodEvent(event);
}

void QZGridCtrl::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || IsFixed(index.row(), index.column()))
        return;
    // The first click on a cell moves the cursor there, and a further click on it starts editing.
    if (index.row() == m_row && index.column() == m_col) {
        EditCellInPlace();
        return;
    }
    MoveTo(index.row(), index.column());
}

void QZGridCtrl::mouseMoveEvent(QMouseEvent*)
{
    // The cursor moves by clicks and keys only; dragging selects nothing.
}

// Stays empty so that the base class does not act on a release whose press it never saw.
void QZGridCtrl::mouseReleaseEvent(QMouseEvent*) {}

void QZGridCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QModelIndex index = indexAt(event->position().toPoint());
    // The first press has normally moved the cursor here already. If that move was refused, the
    // cells differ and no editor opens.
    if (index.isValid() && index.row() == m_row && index.column() == m_col)
        EditCellInPlace();
}

void QZGridCtrl::scrollContentsBy(int dx, int dy)
{
    QTableWidget::scrollContentsBy(dx, dy);
    // The editor is laid over its cell again after scrolling, since the cell's place in the
    // viewport has changed.
    PlaceEditor();
}

void QZGridCtrl::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    PlaceEditor();
    SyncFixedRows();
}

void QZGridCtrl::updateGeometries()
{
    QTableWidget::updateGeometries();
    SyncFixedRows();
}

void QZGridCtrl::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTableWidget::scrollTo(index, hint);
    // A row scrolled to the top lies under the fixed rows' view: scroll back until it shows below it.
    if (!index.isValid() || index.row() < m_fixedRows)
        return;
    QScrollBar* bar = verticalScrollBar();
    // With one fixed row of 20 pixels, a row at top 0 is covered, so the bar steps back until its
    // top is 20 or more. The loop ends at bar value 0 at the latest, where the grid's own fixed
    // rows show.
    while (bar->value() > 0 && visualRect(index).top() < FixedRowsHeight())
        bar->setValue(bar->value() - 1);
}

bool QZGridCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (m_editor && watched == m_editor) {
        if (event->type() == QEvent::KeyPress)
            return HandleEditorKey(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            return HandleEditorMouse(event);
        if (event->type() == QEvent::FocusOut) {
            // A popup, such as the editor's context menu, borrows the focus and must not end the
            // edit. m_committing keeps a dialog opened by a ValidateEdit handler from starting a
            // second commit.
            auto* focusEvent = static_cast<QFocusEvent*>(event);
            // Leaving the grid commits; a refused edit keeps its editor open.
            if (focusEvent->reason() != Qt::PopupFocusReason && !m_committing &&
                !isAncestorOf(QApplication::focusWidget()))
                CommitEdit();
        }
    }
    return QTableWidget::eventFilter(watched, event);
}

bool QZGridCtrl::HandleEditorKey(QKeyEvent* event)
{
    // Kept for comparison, because the handler may close this editor or open another one, and the
    // key must not reach that.
    QLineEdit* editor = m_editor;
    int key = VirtualKey::FromEvent(event);
    if (key != 0) {
        emit KeyDownEdit(m_editRow, m_editCol, &key, VirtualKey::ShiftState(event->modifiers()));
        if (key == 0 || m_editor != editor)
            return true; // eaten, or the handler has moved on
    }
    switch (key) {
    case VirtualKey::Return:
        CommitEdit();
        return true;
    case VirtualKey::F2:
        EditCellInPlace();
        return true;
    case VirtualKey::Escape:
        CancelEdit();
        return true;
    case VirtualKey::Up:
    case VirtualKey::Down:
    case VirtualKey::Tab:
        // A refused commit keeps the cursor in place. Tab commits without moving to another cell.
        if (CommitEdit() && key != VirtualKey::Tab)
            MoveByKey(key);
        return true;
    default:
        // The remaining keys go to the line edit, where Left and Right move the caret within the
        // text.
        return false;
    }
}

bool QZGridCtrl::HandleEditorMouse(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // The press puts the caret where it lands (the line edit's own way) and ends the selection.
        m_pressEndedSelection = !m_editor->text().isEmpty() && m_editor->selectedText() == m_editor->text();
        return false;
    }
    // A double-click on a cell whose text was selected edits at the caret rather than selecting a word.
    const bool eat = m_pressEndedSelection;
    m_pressEndedSelection = false;
    return eat;
}
