/*
 * Drives a live grid with simulated keys, clicks and input-method events and checks the current
 * cell, the stored texts, the open editor and a few painted pixels. A test first has MakeGrid
 * fill, show and focus the grid, then often connects handlers that can refuse a step through a
 * `cancel` pointer. While an editor is open its keys must be sent to EditWindow(), which is null
 * when nothing is being edited. The later tests add QZGridKeyHelper, called directly or fed from
 * the grid's key events.
 */
#include "qzgridctrl.h"
#include "qzgridkeyhelper.h"
#include "virtualkeys.h"

#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Holds the four arguments of one AfterRowColChange event in the order they arrive, so a handler
// can append them as a braced list.
struct CellMove
{
    int oldRow, oldCol, newRow, newCol;
};

// A grid of rows x cols with row 0 and column 0 fixed, shown so that it takes keys and clicks.
void MakeGrid(QZGridCtrl& grid, int rows, int cols)
{
    grid.resize(400, 300);
    grid.SetRows(rows);
    grid.SetCols(cols);
    grid.SetEditable(QZGridCtrl::kEditKbdMouse);
    // Each cell's text names its own position, such as "2,0", so a check that reads the wrong cell
    // shows in its failure message which one it got.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid.SetTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
    grid.show();
    grid.setFocus();
}

// Clicks the middle of the cell. visualRect counts in viewport coordinates, which is why the click
// goes to the viewport and not to the grid. The cell must be scrolled into view and its column
// visible, or the point does not lie on it.
void ClickCell(QZGridCtrl& grid, int row, int col)
{
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(row, col)).center());
}

} // namespace

TEST(Grid, KeepsDesignedNumbersWithFixedRowInside)
{
    QZGridCtrl grid;
    MakeGrid(grid, 4, 3);
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.Cols(), 3);
    // Nothing has been selected yet: the grid starts on the first cell outside the fixed row and
    // column.
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.TextMatrix(0, 2), QStringLiteral("0,2"));

    // The range runs from row 1, column 1 to row 3, column 2 with the last column included: cell
    // 2,2 is emptied, while 2,0 lies outside and keeps its text.
    grid.Cell(QZGridCtrl::kCellText, 1, 1, 3, 2, QString());
    EXPECT_EQ(grid.TextMatrix(2, 2), QString());
    EXPECT_EQ(grid.TextMatrix(2, 0), QStringLiteral("2,0"));
    grid.Cell(QZGridCtrl::kCellBackColor, 2, 1, 2, 1, 0x0000FFu);
    // The grid's colour numbers hold red in the lowest byte, so 0x0000FF comes out as QColor(255,
    // 0, 0).
    EXPECT_EQ(grid.CellBackColor(2, 1), 0x0000FFu);
    EXPECT_EQ(grid.item(2, 1)->background().color(), QColor(255, 0, 0));

    // Clicking the fixed row moves nothing.
    ClickCell(grid, 0, 2);
    EXPECT_EQ(grid.Row(), 1);
    grid.SetTextMatrix(3, 1, QStringLiteral("1,234.5"));
    // The comma is read as a thousands separator and does not end the number, so the result is
    // 1234.5 and not 1.
    EXPECT_DOUBLE_EQ(grid.ValueMatrix(3, 1), 1234.5);

    // The fixed row paints like a header; the current cell is highlighted.
    const QImage shot = grid.grab().toImage();
    // The picture is for a person to look at. The result of save is not checked, so a folder that
    // cannot be written to does not fail the test.
    shot.save(qEnvironmentVariable("TOVIK_SHOT_DIR", QDir::tempPath()) + QStringLiteral("/grid.png"));
    // Two pixels in from the corner the sample meets the background, away from the cell's border.
    const QPoint header = grid.visualRect(grid.model()->index(0, 2)).topLeft() + QPoint(2, 2);
    EXPECT_EQ(shot.pixelColor(header), grid.palette().color(QPalette::Button));
    EXPECT_NE(shot.pixelColor(grid.visualRect(grid.model()->index(3, 2)).topLeft() + QPoint(2, 2)),
              grid.palette().color(QPalette::Button));

    // Shrinks the grid to the fixed row alone, which has to keep its text.
    grid.SetRows(1);
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.TextMatrix(0, 1), QStringLiteral("0,1"));
}

TEST(Grid, FixedRowStaysInViewWhenTheRowsScroll)
{
    QZGridCtrl grid;
    MakeGrid(grid, 30, 3);
    // 200 pixels are too few for 30 rows, so selecting a row far down has to scroll.
    grid.resize(300, 200);
    QTableView* fixed = grid.FixedRowView();
    EXPECT_FALSE(fixed->isVisible()); // at the top the grid's own row 0 is in place

    grid.Select(25, 1);
    // Stops the test here if nothing scrolled, since the checks on the fixed row's view mean
    // something only in a scrolled grid.
    ASSERT_GT(grid.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(fixed->isVisible());
    EXPECT_EQ(fixed->geometry().top(), grid.viewport()->geometry().top());
    EXPECT_EQ(fixed->height(), grid.rowHeight(0));
    // The separate view has to show the grid's own row 0, so its model must return the same text
    // for cell 0,2.
    EXPECT_EQ(fixed->model()->index(0, 2).data().toString(), QStringLiteral("0,2"));
    const QImage shot = grid.grab().toImage();
    shot.save(qEnvironmentVariable("TOVIK_SHOT_DIR", QDir::tempPath()) +
              QStringLiteral("/grid-scrolled.png"));
    // The picture covers the whole grid, so the viewport's offset is added first. The sample then
    // lies 4 pixels past the width of column 0 and 3 down, where the header colour must appear
    // although the grid itself is scrolled.
    EXPECT_EQ(shot.pixelColor(grid.viewport()->geometry().topLeft() + QPoint(grid.columnWidth(0) + 4, 3)),
              grid.palette().color(QPalette::Button));

    // Moving up never leaves the current row under the fixed row.
    for (int step = 0; step < 24; ++step) {
        QTest::keyClick(&grid, Qt::Key_Up);
        // The view of the fixed row covers the top of the viewport while it is visible, so the
        // current row must start at or below its height. Once it is hidden, 0 is enough.
        EXPECT_GE(grid.visualRect(grid.model()->index(grid.Row(), 1)).top(),
                  fixed->isVisible() ? fixed->height() : 0)
            << grid.Row();
    }
    EXPECT_EQ(grid.Row(), 1);
    // Reaching row 1 must scroll fully back, so that the grid's own row 0 is in place again and
    // the separate view can go.
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
    EXPECT_FALSE(fixed->isVisible());
}

TEST(Grid, ValidateRefusesAndTheEditorStaysOpen)
{
    QZGridCtrl grid;
    MakeGrid(grid, 4, 3);
    QString oldTextSeen;
    // During this event TextMatrix still returns the stored text while Text() returns what was
    // typed. The handler can refuse through `cancel` or replace the text on its way to the cell:
    // "bad" is refused, "good" is stored as "GOOD".
    QObject::connect(&grid, &QZGridCtrl::ValidateEdit, [&](int row, int col, bool* cancel) {
        oldTextSeen = grid.TextMatrix(row, col);
        if (grid.Text() == QStringLiteral("bad"))
            *cancel = true;
        else
            grid.SetText(grid.Text().toUpper());
    });

    grid.Select(2, 2);
    QTest::keyClick(&grid, Qt::Key_Return);
    // An ASSERT and not an EXPECT, because the next line uses the pointer.
    ASSERT_NE(grid.EditWindow(), nullptr);
    EXPECT_EQ(grid.EditWindow()->text(), QStringLiteral("2,2"));
    grid.EditWindow()->setText(QStringLiteral("bad"));
    QTest::keyClick(grid.EditWindow(), Qt::Key_Return);
    // After the refusal the editor must still be there with the typed text, so the user can
    // correct it, and the cell must not have changed.
    ASSERT_NE(grid.EditWindow(), nullptr);
    EXPECT_EQ(grid.EditWindow()->text(), QStringLiteral("bad"));
    EXPECT_EQ(oldTextSeen, QStringLiteral("2,2"));
    EXPECT_EQ(grid.TextMatrix(2, 2), QStringLiteral("2,2"));

    // A refused edit also blocks a move away from the cell.
    ClickCell(grid, 3, 1);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_NE(grid.EditWindow(), nullptr);

    grid.EditWindow()->setText(QStringLiteral("good"));
    QTest::keyClick(grid.EditWindow(), Qt::Key_Return);
    EXPECT_EQ(grid.EditWindow(), nullptr);
    EXPECT_EQ(grid.TextMatrix(2, 2), QStringLiteral("GOOD"));
}

TEST(Grid, TypingStartsEditingAndBeforeEditCanRefuse)
{
    QZGridCtrl grid;
    MakeGrid(grid, 3, 3);
    bool refuse = true;
    QObject::connect(&grid, &QZGridCtrl::BeforeEdit, [&](int, int, bool* cancel) { *cancel = refuse; });
    // The refused key must be lost altogether. Were it kept, the text at the end would have one x
    // too many.
    QTest::keyClicks(&grid, QStringLiteral("x"));
    EXPECT_EQ(grid.EditWindow(), nullptr);
    refuse = false;
    // This key both opens the editor and becomes its first character in place of "1,1"; the later
    // "yz" goes to the editor, which gives "xyz".
    QTest::keyClicks(&grid, QStringLiteral("x"));
    ASSERT_NE(grid.EditWindow(), nullptr);
    QTest::keyClicks(grid.EditWindow(), QStringLiteral("yz"));
    QTest::keyClick(grid.EditWindow(), Qt::Key_Return);
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("xyz"));

    // `refuse` is false by now, so the handler would allow the edit and only the grid's own
    // setting can stop it.
    grid.SetEditable(QZGridCtrl::kEditNone);
    QTest::keyClicks(&grid, QStringLiteral("q"));
    EXPECT_EQ(grid.EditWindow(), nullptr);
}

// Runs a table of ways to open the editor on cell 1,1, types into it and commits. Where opening
// selects the text, typing replaces it and "xy" remains; where it puts the cursor into the text,
// "1,1" is kept and gives "1,1xy".
TEST(Grid, TypingReplacesASelectedCellAndF2OrADoubleClickEditsInPlace)
{
    const auto editorCentre = [](QZGridCtrl& grid) { return grid.EditWindow()->rect().center(); };
    struct Case
    {
        const char* how;
        std::function<void(QZGridCtrl&)> open;
        std::function<void(QZGridCtrl&)> type;
        const char* expected; // "*" before the typed text: the cell's text is kept around it
    };
    const auto typeKeys = [](QZGridCtrl& grid) { QTest::keyClicks(grid.EditWindow(), QStringLiteral("xy")); };
    // An input method delivers its text as one commit event without key presses, so it reaches the
    // editor by another path than keyClicks and needs a case of its own.
    const auto typeByInputMethod = [](QZGridCtrl& grid) {
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("xy"));
        QApplication::sendEvent(grid.EditWindow(), &commit);
    };
    const Case cases[] = {
        {"opened by the dialog", [](QZGridCtrl& grid) { grid.EditCell(); }, typeKeys, "xy"},
        {"opened by the dialog, input method", [](QZGridCtrl& grid) { grid.EditCell(); }, typeByInputMethod,
         "xy"},
        {"Enter", [](QZGridCtrl& grid) { QTest::keyClick(&grid, Qt::Key_Return); }, typeKeys, "xy"},
        {"typed over the cell", [](QZGridCtrl& grid) { QTest::keyClicks(&grid, QStringLiteral("x")); },
         [](QZGridCtrl& grid) { QTest::keyClicks(grid.EditWindow(), QStringLiteral("y")); }, "xy"},
        {"F2", [](QZGridCtrl& grid) { QTest::keyClick(&grid, Qt::Key_F2); }, typeKeys, "1,1xy"},
        {"F2 in an open editor",
         [](QZGridCtrl& grid) {
             // EditCell leaves the text selected, so typing now would replace it. F2 in the open
             // editor must drop that selection and put the cursor at the end.
             grid.EditCell();
             QTest::keyClick(grid.EditWindow(), Qt::Key_F2);
         },
         typeKeys, "1,1xy"},
        {"double-click",
         [](QZGridCtrl& grid) {
             QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                                grid.visualRect(grid.model()->index(1, 1)).center());
         },
         typeKeys, "1,1xy"},
        {"double-click on an open editor",
         [&](QZGridCtrl& grid) {
             grid.EditCell();
             // A plain click comes before the double click, as it does with a real mouse. Where
             // the cursor lands depends on the font, so this case uses "*" and does not demand an
             // exact text.
             QTest::mouseClick(grid.EditWindow(), Qt::LeftButton, {}, editorCentre(grid));
             QTest::mouseDClick(grid.EditWindow(), Qt::LeftButton, {}, editorCentre(grid));
         },
         typeKeys, "*"},
    };
    for (const Case& c : cases) {
        // A new grid for each case, so no text or open editor is left over from the one before.
        QZGridCtrl grid;
        MakeGrid(grid, 3, 3);
        grid.Select(1, 1);
        c.open(grid);
        ASSERT_NE(grid.EditWindow(), nullptr) << c.how;
        c.type(grid);
        ASSERT_TRUE(grid.CommitEdit());
        QString text = grid.TextMatrix(1, 1);
        // Wrapped in a QByteArray to compare the characters; == on two plain pointers would
        // compare addresses.
        if (QByteArray(c.expected) == "*") {
            // Typed somewhere inside the kept text, not over it.
            EXPECT_TRUE(text.contains(QStringLiteral("xy"))) << c.how << " " << qPrintable(text);
            // remove changes `text` itself. If "xy" went in after the comma, "1,xy1" turns back
            // into "1,1"; had it replaced a part, less would be left.
            EXPECT_EQ(text.remove(QStringLiteral("xy")), QStringLiteral("1,1")) << c.how;
        } else {
            EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.how;
        }
    }
}

TEST(Grid, MoveCanBeCancelledAndRedirected)
{
    QZGridCtrl grid;
    MakeGrid(grid, 5, 4);
    // Selected before the handlers are connected, so this move is neither recorded nor refused.
    grid.Select(1, 2);
    QList<CellMove> after;
    QObject::connect(&grid, &QZGridCtrl::AfterRowColChange,
                     [&](int oldRow, int oldCol, int newRow, int newCol) {
                         after.append({oldRow, oldCol, newRow, newCol});
                     });
    // Only the value column 2 may be current; a click elsewhere in a row selects that row's value.
    QObject::connect(&grid, &QZGridCtrl::BeforeRowColChange,
                     [&](int, int oldCol, int newRow, int newCol, bool* cancel) {
                         if (newCol == 2)
                             return;
                         *cancel = true;
                         // A click on 3,1 while 1,2 is current is refused, and SetRow(3) then
                         // moves to 3,2 instead. That inner move keeps column 2, so the handler
                         // lets it pass at once and cannot call itself without end.
                         if (newCol != oldCol)
                             grid.SetRow(newRow);
                     });

    ClickCell(grid, 3, 1);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Col(), 2);
    // Just one entry: the refused move to 3,1 reports nothing, only the move to 3,2 does. It also
    // guards the index 0 used below.
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].oldRow, 1);
    EXPECT_EQ(after[0].newRow, 3);
    EXPECT_EQ(after[0].newCol, 2);

    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 4);
    QTest::keyClick(&grid, Qt::Key_Right); // refused, same column: stays
    EXPECT_EQ(grid.Row(), 4);
    EXPECT_EQ(grid.Col(), 2);
    // Only the Down key added an entry. For the Right key the handler calls SetRow with the row
    // that is already current, which reports no change.
    EXPECT_EQ(after.size(), 2);
}

TEST(GridKeyHelper, MovesAcrossRowEndsSkippingHiddenColumns)
{
    QZGridCtrl grid;
    MakeGrid(grid, 4, 4);
    grid.SetColHidden(2, true);
    QZGridKeyHelper helper(&grid);
    // Columns 1 and 3 are the only ones to stop at, since 0 is fixed and 2 hidden, and the rows
    // run from 1 to 3. So the step after 1,3 is 2,1, and the steps beyond 3,3 and 1,1 stay where
    // they are.
    const struct
    {
        bool next;
        int row, col;
        int expectRow, expectCol;
    } cases[] = {
        {true, 1, 1, 1, 3},  // over the hidden column
        {true, 1, 3, 2, 1},  // wraps to the next row
        {true, 3, 3, 3, 3},  // end of the sheet: stays
        {false, 2, 1, 1, 3}, // back over the row end
        {false, 1, 3, 1, 1}, // over the hidden column
        {false, 1, 1, 1, 1}, // start of the sheet: stays
    };
    for (const auto& c : cases) {
        // Each case sets its own starting cell and so does not depend on where the previous one
        // ended.
        grid.Select(c.row, c.col);
        if (c.next)
            helper.MoveNextCell();
        else
            helper.MovePrevCell();
        EXPECT_EQ(grid.Row(), c.expectRow) << c.next << " " << c.row << "," << c.col;
        EXPECT_EQ(grid.Col(), c.expectCol) << c.next << " " << c.row << "," << c.col;
    }
}

TEST(GridKeyHelper, DataEntryKeysThroughTheGridsEvents)
{
    QZGridCtrl grid;
    MakeGrid(grid, 4, 4);
    grid.SetColHidden(2, true);
    QZGridKeyHelper helper(&grid);
    // The helper does not listen by itself; these two connections feed it. The key is passed by
    // pointer, so the helper can change it before the grid goes on. The second event covers keys
    // pressed inside an open editor.
    QObject::connect(&grid, &QZGridCtrl::KeyDown,
                     [&](int* key, int shift) { helper.HandleKeyDown(key, shift); });
    QObject::connect(&grid, &QZGridCtrl::KeyDownEdit, [&](int row, int col, int* key, int shift) {
        helper.HandleKeyDownEdit(row, col, key, shift);
    });

    // Right in the last cell of the sheet is eaten and moves nothing.
    grid.Select(3, 3);
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Col(), 3);

    // Enter in the editor of a row's last column moves to the next row's first editable column.
    grid.Select(1, 3);
    QTest::keyClick(&grid, Qt::Key_Insert);
    ASSERT_NE(grid.EditWindow(), nullptr);
    // Insert opens the editor with the cursor behind the last character, which is why the "!"
    // typed next gives "1,3!" and does not replace the text.
    EXPECT_EQ(grid.EditWindow()->cursorPosition(), grid.EditWindow()->text().size());
    QTest::keyClicks(grid.EditWindow(), QStringLiteral("!"));
    // Enter has to store the text before it moves on. Column 3 is the last one, so the next cell
    // is 2,1, past the fixed column.
    QTest::keyClick(grid.EditWindow(), Qt::Key_Return);
    EXPECT_EQ(grid.EditWindow(), nullptr);
    EXPECT_EQ(grid.TextMatrix(1, 3), QStringLiteral("1,3!"));
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 1);

    // Delete empties an editable cell.
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(grid.TextMatrix(2, 1), QString());

    // Delete on a frozen row does nothing to the cell.
    grid.SetFrozenRows(1);
    // With one frozen row, row 1 is the frozen one, as row 0 is already fixed. The key has to
    // leave its text alone.
    grid.Select(1, 1);
    QTest::keyClick(&grid, Qt::Key_Backspace);
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("1,1"));

    // Shift+Right goes to the grid unchanged: the grid moves within the row.
    grid.Select(2, 1);
    // From column 1 the grid's own move also passes over hidden column 2 and lands on 3; the plain
    // Left after it comes back the same way.
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 3);
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.Col(), 1);
}

// The helper accepts any widget but keeps a null grid pointer when it is not a grid, and each call
// has to allow for that.
TEST(GridKeyHelper, WithoutAGridEveryCallDoesNothing)
{
    QWidget notAGrid;
    QZGridKeyHelper helper(&notAGrid);
    EXPECT_EQ(helper.m_pGrid, nullptr);
    int key = VirtualKey::Delete;
    helper.HandleKeyDown(&key, 0);
    helper.MoveNextCell();
    // The key code must come back unchanged, so a key the helper does not handle stays usable for
    // others.
    EXPECT_EQ(key, VirtualKey::Delete);
}
