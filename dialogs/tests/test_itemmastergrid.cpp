#include "itemmastergrid.h"
#include "msgrecorder.h"
#include "qzgridctrl.h"

#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// A dialog with a two-row grid whose row 1 takes dates as the information dialogs check them.
struct DateGrid
{
    QDialog dialog;
    QZGridCtrl* grid = CItemMasterGrid::MakeGrid(&dialog, 300);
    int checks = 0;

    DateGrid()
    {
        grid->SetRows(3);
        new CItemMasterGrid(
            grid, &dialog, QStringLiteral("写真情報入力"), [this](int row, const QString& text) {
                ++checks;
                _ITEMROW item;
                item.name = QStringLiteral("撮影年月日");
                item.expressionCode = QStringLiteral("Z");
                item.length = 20;
                return row == 1 ? std::optional(CPhotoInfoRules::CheckText(item, true, 0, text))
                                : std::nullopt;
            });
    }
    QLineEdit* Open(int row)
    {
        grid->Select(row, CItemMasterGrid::kValueCol);
        grid->EditCell();
        return grid->EditWindow();
    }
};

} // namespace

TEST(ItemMasterGrid, ARefusalIsSaidOncePerTextAndKeepsTheEditor)
{
    CMsgRecorder recorder;
    DateGrid g;
    QLineEdit* editor = g.Open(1);
    ASSERT_NE(editor, nullptr);
    struct Step
    {
        QString typed; // null: the same text committed again
        bool committed;
        int messages;
        QString value;
    };
    const Step steps[] = {
        {QStringLiteral("2005/13/40"), false, 1, QString()},
        {QString(), false, 1, QString()},                    // the button's second check says nothing
        {QStringLiteral("2005/13/41"), false, 2, QString()}, // a changed text is said again
        {QStringLiteral("2005/4/1"), true, 2, QStringLiteral("2005-04-01")},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed.toStdString());
        if (!s.typed.isNull())
            g.grid->EditWindow()->setText(s.typed);
        EXPECT_EQ(g.grid->CommitEdit(), s.committed);
        EXPECT_EQ(recorder.Count(), s.messages);
        EXPECT_EQ(recorder.LastCaption(), QStringLiteral("写真情報入力"));
        EXPECT_EQ(recorder.LastText(), QStringLiteral("正しい日付を入力して下さい。"));
        EXPECT_EQ(g.grid->EditWindow() != nullptr, !s.committed);
        EXPECT_EQ(g.grid->TextMatrix(1, CItemMasterGrid::kValueCol), s.value);
    }
    // A new editor says its first refusal even when the text was refused before.
    g.Open(1)->setText(QStringLiteral("2005/13/41"));
    EXPECT_FALSE(g.grid->CommitEdit());
    EXPECT_EQ(recorder.Count(), 3);
    g.grid->CancelEdit();
    // A row without a check takes its text as typed.
    g.Open(2)->setText(QStringLiteral("2005/13/40"));
    EXPECT_TRUE(g.grid->CommitEdit());
    EXPECT_EQ(g.grid->TextMatrix(2, CItemMasterGrid::kValueCol), QStringLiteral("2005/13/40"));
    EXPECT_EQ(recorder.Count(), 3);
}

TEST(ItemMasterGrid, TheLastColumnTakesTheWidthTheOthersLeave)
{
    struct Case
    {
        QList<int> widths; // the fixed columns'
        int client;
        int value;
    };
    const Case cases[] = {
        {{36, 150}, 600, 600 - 186},
        {{36, 130, 40}, 600, 600 - 206}, // the album's cover column counts too
        {{36, 150}, 200, 100},           // never narrower than 100
    };
    for (const Case& c : cases) {
        QZGridCtrl grid;
        grid.SetCols(int(c.widths.size()) + 1);
        for (int col = 0; col < c.widths.size(); ++col)
            grid.SetColWidth(col, c.widths.at(col));
        grid.resize(c.client + 2 * grid.frameWidth(), 200);
        grid.viewport()->resize(c.client, 200);
        ASSERT_EQ(grid.ClientWidth(), c.client);
        CItemMasterGrid::FitValueColumn(&grid);
        EXPECT_EQ(grid.ColWidth(int(c.widths.size())), c.value) << c.client;
    }
}
