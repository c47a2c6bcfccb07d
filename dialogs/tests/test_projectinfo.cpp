/*
 * Tests the project-information rules by themselves and then through the dialog that shows them in
 * a grid. The rule tests turn rows of a _TOVIKINFO block into text and back, and judge names and
 * periods, with no window open. The dialog tests type into the grid, end the dialog by OK, Cancel,
 * Escape or close, then compare g_projectStore.m_info, the recorded messages and, where saving
 * matters, the info file on disk. They share that global store, so the fixture opens a new project
 * before a test and closes it afterwards. The grid has to be filled by OnInitDialog, called
 * directly or through DoModal, before a row is typed into.
 */
#include "datetime.h"
#include "dialogtest.h"
#include "msgrecorder.h"
#include "projectinfodlg.h"
#include "projectinforules.h"
#include "projectstore.h"
#include "qzgridctrl.h"
#include "sandbox.h"
#include "settings.h"

#include "sampleproject.h"
#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using ProjectRules = CProjectInfoRules;
// Column 2 of the grid holds the values; column 1 beside it holds the row names.
constexpr int kProjectValueCol = 2;

// Replaces the whole text of a row's value and commits it. False means either that no editor
// opened or that the commit was refused; after a refusal the editor is still open, which the
// address code step below relies on.
bool Type(QZGridCtrl* grid, int row, const QString& text)
{
    grid->Select(row, kProjectValueCol);
    grid->EditCell();
    if (!grid->EditWindow())
        return false;
    grid->EditWindow()->setText(text);
    return grid->CommitEdit();
}

} // namespace

TEST(ProjectInfoRules, RowsReadAndStoreTheBlock)
{
    _TOVIKINFO info;
    // The end date is left unset on purpose, so that row 7 can show how a missing date reads.
    info.OrderYear = 2006;
    info.StartDate = TestDate(2006, 4, 10);
    info.ProjectName = QStringLiteral("築堤工事");
    info.SouthLat = QStringLiteral("0361600");
    EXPECT_EQ(ProjectRules::RowText(info, 1), QStringLiteral("2006"));
    EXPECT_EQ(ProjectRules::RowText(info, 4), QStringLiteral("築堤工事"));
    EXPECT_EQ(ProjectRules::RowText(info, 6), QStringLiteral("2006-04-10"));
    EXPECT_EQ(ProjectRules::RowText(info, 7), QString()); // no date
    EXPECT_EQ(ProjectRules::RowText(info, 25), QStringLiteral("0361600"));

    // One year row: the number in the block, the text it shows, the text then typed, and the
    // number left in the block.
    struct YearCase
    {
        int stored;
        const char* shown;
        const char* typed;
        int kept;
    };
    // A year out of range shows as empty, and storing that empty text must not wipe it: 2500 shows
    // "" and stays 2500. A year that was visible is really cleared: 2006 typed over with ""
    // becomes 0. A new valid year replaces a hidden one, so 2500 with "2007" gives 2007.
    const YearCase years[] = {
        {0, "", "", 0},       {2006, "2006", "", 0},    {1900, "", "", 1900},
        {2500, "", "", 2500}, {2500, "", "2007", 2007}, {2199, "2199", "2199", 2199},
    };
    for (const YearCase& c : years) {
        _TOVIKINFO block;
        block.OrderYear = c.stored;
        EXPECT_EQ(ProjectRules::RowText(block, 1), QString::fromUtf8(c.shown)) << c.stored;
        ProjectRules::StoreRow(&block, 1, QString::fromUtf8(c.typed));
        EXPECT_EQ(block.OrderYear, c.kept) << c.stored << c.typed;
    }

    // Every text row stores what it shows, cut to its cap; the dates parse and an empty one is none.
    _TOVIKINFO block;
    for (int row = 1; row <= ProjectRules::kRowCount; ++row) {
        // The year and the dates are parsed on storing, so a run of letters would not come back
        // from them.
        if (row == 1 || ProjectRules::IsDateRow(row))
            continue;
        // Caps count a full-width character as two, so a cap of 10 would keep five of these. The
        // 300 characters must exceed half of the largest cap, or nothing would be cut and the
        // comparison would fail.
        ProjectRules::StoreRow(&block, row, QString(300, QChar(u'字')));
        EXPECT_EQ(ProjectRules::RowText(block, row), QString(ProjectRules::RowCap(row) / 2, QChar(u'字')))
            << row;
        EXPECT_FALSE(ProjectRules::RowName(row).isEmpty());
    }
    ProjectRules::StoreRow(&block, 7, QStringLiteral("2007-03-20"));
    EXPECT_EQ(CompareSystemTime(block.EndDate, TestDate(2007, 3, 20)), 0);
    ProjectRules::StoreRow(&block, 7, QString());
    // Clearing the text takes the date back to the all-zero SYSTEMTIME, the same value as a date
    // that was never set.
    EXPECT_EQ(block.EndDate, SYSTEMTIME{});
}

// CheckName takes the new name, the current name and the folder holding the projects; it returns
// an empty string for a usable name and otherwise the message to show.
TEST(ProjectInfoRules, NameAndPeriodChecks)
{
    // The names are appended directly to this path, so it has to end with a separator for the
    // folders to lie inside it.
    const QString archive = TestSandbox::NewFolder(QStringLiteral("archive"));
    QDir().mkpath(archive + QStringLiteral("既存工事"));
    QDir().mkpath(archive + QStringLiteral("現在の工事"));
    const QString forbidden = QStringLiteral("工事名称には以下の文字は使用できません。\n\\/:.,;?\"<>|'");
    struct Case
    {
        const char* name;
        QString message;
    };
    // The current project has a folder too, yet its own name passes, since keeping a name is no
    // clash. The dot is among the refused characters, which also keeps ".." from naming the parent
    // folder.
    const Case cases[] = {
        {"", QStringLiteral("工事名称を入力して下さい。")},
        {"新しい工事", QString()},
        {"現在の工事", QString()},
        {"A/B工事", forbidden},
        {"O'Brien工事", forbidden},
        {"..", forbidden},
        {"工事.old", forbidden},
        {"既存工事", QStringLiteral("既に同一の工事名称が存在します。")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectRules::CheckName(QString::fromUtf8(c.name), QStringLiteral("現在の工事"), archive),
                  c.message)
            << c.name;
    // Letter case alone is no new name; against another folder it is the same name.
    QDir().mkpath(archive + QStringLiteral("Dam"));
    EXPECT_EQ(ProjectRules::CheckName(QStringLiteral("KOJI"), QStringLiteral("koji"), archive), QString());
    // The folder is called Dam, so on a file system that tells letter case apart a plain existence
    // test for DAM would miss it; the comparison itself has to ignore case.
    EXPECT_EQ(ProjectRules::CheckName(QStringLiteral("DAM"), QStringLiteral("koji"), archive),
              QStringLiteral("既に同一の工事名称が存在します。"));

    struct Period
    {
        const char* start;
        const char* end;
        bool ok;
    };
    // Both date separators are understood and may be mixed. Equal dates pass, and with one date
    // missing there is nothing to compare, so that passes as well.
    const Period periods[] = {{"2006/4/10", "2007/3/20", true},
                              {"2007/3/20", "2006/4/10", false},
                              {"2006-04-10", "2006/4/10", true},
                              {"2007/3/20", "", true},
                              {"", "2006/4/10", true}};
    for (const Period& p : periods)
        EXPECT_EQ(ProjectRules::CheckPeriod(QString::fromUtf8(p.start), QString::fromUtf8(p.end)), p.ok)
            << p.start << p.end;
}

namespace {

// Gives a test its own open project with a known year, start date and contractor, and no end date.
class ProjectInfoDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DialogTest::InitProgram();
        // The running number gives each test another project name, so a folder left by an earlier
        // test cannot clash.
        m_folder = DialogTest::OpenProject(QStringLiteral("工事情報%1").arg(++s_projects));
        ASSERT_FALSE(m_folder.isEmpty());
        // These values are set in memory only; they reach the info file when the dialog's OK
        // writes it.
        g_projectStore.m_info.OrderYear = 2006;
        g_projectStore.m_info.StartDate = TestDate(2006, 4, 10);
        g_projectStore.m_info.Contractor = QStringLiteral("○○建設");
    }
    void TearDown() override { g_projectStore.Close(); }

    static inline int s_projects = 0;
    QString m_folder;
};

} // namespace

// Rows that were not touched must survive the save as well, so the year and the contractor are
// compared at the end along with the typed rows.
TEST_F(ProjectInfoDlgTest, OkStoresEveryRowAndWritesTheFile)
{
    CMsgRecorder recorder;
    CProjectInfoDlg dlg;
    int result = 0;
    ASSERT_TRUE(dlg.OnInitDialog(&result));
    // Row 0 is not a data row: the rules count from 1, so 26 grid rows reach up to row 25.
    ASSERT_EQ(dlg.m_grid->Rows(), 26);
    EXPECT_EQ(dlg.m_grid->TextMatrix(1, kProjectValueCol), QStringLiteral("2006"));
    EXPECT_EQ(dlg.m_grid->TextMatrix(6, kProjectValueCol), QStringLiteral("2006-04-10"));
    EXPECT_EQ(dlg.m_grid->TextMatrix(12, 1), QStringLiteral("請負者名"));
    EXPECT_EQ(dlg.m_grid->TextMatrix(12, kProjectValueCol), QStringLiteral("○○建設"));

    // The commit turns full-width letters and digits into half-width capitals, so the grid shows
    // the converted text before anything is stored.
    ASSERT_TRUE(Type(dlg.m_grid, 2, QStringLiteral("ｈ１８－００１")));
    EXPECT_EQ(dlg.m_grid->TextMatrix(2, kProjectValueCol), QStringLiteral("H18-001"));
    ASSERT_TRUE(Type(dlg.m_grid, 7, QStringLiteral("2007/3/20")));
    // A typed date shows in the form the stored one is shown.
    EXPECT_EQ(dlg.m_grid->TextMatrix(7, kProjectValueCol), QStringLiteral("2007-03-20"));
    ASSERT_TRUE(Type(dlg.m_grid, 11, QStringLiteral("２１３０４０００")));
    // The registration number sits beside the contractor's code and is typed half-width.
    EXPECT_EQ(dlg.m_grid->TextMatrix(14, 1), QStringLiteral("工事実績システム登録番号"));
    ASSERT_TRUE(Type(dlg.m_grid, 14, QStringLiteral("１２３４５６７８９０")));
    // Six characters exceed the limit of five, so the commit is refused with a message and the row
    // keeps its open editor.
    EXPECT_FALSE(Type(dlg.m_grid, 20, QStringLiteral("123456")));
    EXPECT_EQ(recorder.LastText(), QStringLiteral("[住所コード]は5文字以内で入力して下さい。"));
    // This corrects the text in the editor that stayed open. Nothing commits it explicitly: moving
    // to row 21 in the next step has to do that, and the address code read back below shows that
    // it did.
    dlg.m_grid->EditWindow()->setText(QStringLiteral("10207"));
    ASSERT_TRUE(Type(dlg.m_grid, 21, QStringLiteral("築堤工〜護岸工")));
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.result(), 1);

    // Read from disk into a separate block, so the values cannot come from the store in memory.
    _TOVIKINFO written;
    ASSERT_TRUE(CProjectStore::ReadInfoFile(m_folder + kInfoFileName, &written));
    EXPECT_EQ(written.ProjectNo, QStringLiteral("H18-001"));
    EXPECT_EQ(CompareSystemTime(written.EndDate, TestDate(2007, 3, 20)), 0);
    EXPECT_EQ(written.ClientCode, QStringLiteral("21304000"));
    EXPECT_EQ(written.RegistrationNo, QStringLiteral("1234567890"));
    EXPECT_EQ(written.AddressCode, QStringLiteral("10207"));
    // The two marks look alike but differ: the typed wave dash U+301C is stored as the full-width
    // tilde U+FF5E, the one that the Windows Japanese code page can hold.
    EXPECT_EQ(written.ProjectContent, QStringLiteral("築堤工～護岸工"));
    EXPECT_EQ(written.OrderYear, 2006);
    EXPECT_EQ(written.Contractor, QStringLiteral("○○建設"));
}

// Opening an editor by moving to a row and opening it for editing in place with F2 treat the old
// text differently; both ways are driven here by real key events.
TEST_F(ProjectInfoDlgTest, TypingOverAFilledRowReplacesItsText)
{
    CMsgRecorder recorder;
    g_projectStore.m_info.ContractorCode = QStringLiteral("C1");
    CProjectInfoDlg dlg;
    int result = 0;
    ASSERT_TRUE(dlg.OnInitDialog(&result));
    dlg.show();
    // Down from the row above opens the contractor's editor as the keys move; typing replaces.
    dlg.m_grid->Select(11, kProjectValueCol);
    ASSERT_NE(dlg.m_grid->EditWindow(), nullptr);
    // The editor is fetched again after each move instead of being kept in a variable, so that a
    // key goes to the one open at that moment.
    QTest::keyClick(dlg.m_grid->EditWindow(), Qt::Key_Down);
    ASSERT_EQ(dlg.m_grid->Row(), 12);
    ASSERT_NE(dlg.m_grid->EditWindow(), nullptr);
    // Japanese arrives from the input method as committed text.
    QInputMethodEvent commit;
    // The old ○○建設 must give way to this text as a whole, just as it would to typed keys.
    commit.setCommitString(QStringLiteral("山田建設"));
    QApplication::sendEvent(dlg.m_grid->EditWindow(), &commit);
    // F2 on the next row edits in place: the text is kept and the typing goes to its end.
    QTest::keyClick(dlg.m_grid->EditWindow(), Qt::Key_Down);
    // Row 13 holds the contractor's code C1; F2 keeps it, so typing 99 gives C199 and not 99.
    QTest::keyClick(dlg.m_grid->EditWindow(), Qt::Key_F2);
    QTest::keyClicks(dlg.m_grid->EditWindow(), QStringLiteral("99"));
    // The editor of row 13 is still open here, so OnOK has to commit it before it stores the rows.
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(g_projectStore.m_info.Contractor, QStringLiteral("山田建設"));
    EXPECT_EQ(g_projectStore.m_info.ContractorCode, QStringLiteral("C199"));
    EXPECT_EQ(g_projectStore.m_info.OrderYear, 2006);
    EXPECT_EQ(recorder.Count(), 0) << qPrintable(recorder.LastText());
}

// The grid accepts each of these values when it is typed; the refusal comes from OnOK, which
// checks the whole form.
TEST_F(ProjectInfoDlgTest, RefusalsKeepTheDialogOpenOnTheirRow)
{
    // A neighbouring project's folder in the photo folder, where the dialog looks for names
    // already taken.
    const QString other = g_appIni.PhotoDir + QStringLiteral("隣の工事");
    QDir().mkpath(other);
    struct Case
    {
        int row;
        QString typed;
        QString message;
        int currentRow;
    };
    // The last case ends one day before the fixture's start date of 2006-04-10.
    const Case cases[] = {
        {4, QString(), QStringLiteral("工事名称を入力して下さい。"), 4},
        {4, QStringLiteral("A/B"), QStringLiteral("工事名称には以下の文字は使用できません。\n\\/:.,;?\"<>|'"),
         4},
        {4, QStringLiteral("隣の工事"), QStringLiteral("既に同一の工事名称が存在します。"), 4},
        {7, QStringLiteral("2006/4/9"), QStringLiteral("工期終了日は開始日以降の日付を入力して下さい。"), 7},
    };
    for (const Case& c : cases) {
        CMsgRecorder recorder;
        CProjectInfoDlg dlg;
        int result = 0;
        ASSERT_TRUE(dlg.OnInitDialog(&result));
        ASSERT_TRUE(Type(dlg.m_grid, c.row, c.typed));
        // Moves away from the faulty row, so that finding it current afterwards proves OnOK went
        // back to it.
        dlg.m_grid->Select(12, kProjectValueCol);
        EXPECT_FALSE(dlg.OnOK()) << c.row;
        EXPECT_EQ(recorder.LastText(), c.message);
        EXPECT_EQ(recorder.LastCaption(), QStringLiteral("工事情報入力"));
        EXPECT_EQ(dlg.m_grid->Row(), c.currentRow);
        EXPECT_EQ(g_projectStore.m_info.EndDate, SYSTEMTIME{}); // nothing stored
    }
    // Equal dates are a period.
    CMsgRecorder recorder;
    CProjectInfoDlg dlg;
    int result = 0;
    ASSERT_TRUE(dlg.OnInitDialog(&result));
    ASSERT_TRUE(Type(dlg.m_grid, 7, QStringLiteral("2006-04-10")));
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_EQ(CompareSystemTime(g_projectStore.m_info.EndDate, TestDate(2006, 4, 10)), 0);
}

// Both ways out drop the typed text, but they return different codes, so a caller can tell going
// back from cancelling.
TEST_F(ProjectInfoDlgTest, EscapeCancelsAndTheTitleBarCloseGoesBack)
{
    CMsgRecorder recorder;
    const struct
    {
        bool close;
        int result;
    } cases[] = {{false, IDCANCEL}, {true, CProjectInfoDlg::kBackResult}};
    for (const auto& c : cases) {
        CProjectInfoDlg dlg;
        int result = 0;
        ASSERT_TRUE(dlg.OnInitDialog(&result));
        // The timer fires once exec has started its event loop. The captured references stay valid
        // because exec returns within the same pass of the loop.
        QTimer::singleShot(0, &dlg, [&dlg, &c] {
            ASSERT_TRUE(Type(dlg.m_grid, 12, QStringLiteral("別の建設")));
            if (c.close)
                dlg.close();
            else
                QTest::keyClick(&dlg, Qt::Key_Escape);
        });
        // exec does not fill the grid by itself, hence the direct OnInitDialog call above.
        EXPECT_EQ(dlg.exec(), c.result) << c.close;
        EXPECT_FALSE(dlg.isVisible());
        // The typed name was committed to the grid, yet it must not have reached the store.
        EXPECT_EQ(g_projectStore.m_info.Contractor, QStringLiteral("○○建設"));
    }
    EXPECT_EQ(recorder.Count(), 0);
}

// The same codes through DoModal, which sets the dialog up itself: Escape, the title bar's close, "O K".
TEST_F(ProjectInfoDlgTest, DoModalGivesTheDialogsResultCodes)
{
    CMsgRecorder recorder;
    enum class End
    {
        Escape,
        Close,
        Ok
    };
    const struct
    {
        End end;
        int result;
    } cases[] = {{End::Escape, IDCANCEL}, {End::Close, CProjectInfoDlg::kBackResult}, {End::Ok, IDOK}};
    for (const auto& c : cases) {
        CProjectInfoDlg dlg;
        // Queued before DoModal is called, so it runs inside the dialog's own loop.
        QTimer::singleShot(0, &dlg, [&dlg, &c] {
            ASSERT_EQ(dlg.m_grid->Rows(), 26); // set up before it showed
            if (c.end == End::Escape)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else if (c.end == End::Close)
                dlg.close();
            else
                dlg.m_ok->click();
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << int(c.end);
        EXPECT_FALSE(dlg.isVisible());
    }
    EXPECT_EQ(recorder.Count(), 0);
}

// With an unchanged name OK writes the file at once; with a new name it updates the store and
// marks it modified, and the file keeps its old content.
TEST_F(ProjectInfoDlgTest, CancelAndANewNameLeaveTheFileToTheCaller)
{
    CMsgRecorder recorder;
    {
        CProjectInfoDlg dlg;
        int result = 0;
        ASSERT_TRUE(dlg.OnInitDialog(&result));
        ASSERT_TRUE(Type(dlg.m_grid, 12, QStringLiteral("別の建設")));
        dlg.OnCancel();
        EXPECT_EQ(dlg.result(), 2);
        EXPECT_EQ(g_projectStore.m_info.Contractor, QStringLiteral("○○建設"));
    }
    const QString before = g_projectStore.m_info.ProjectName;
    CProjectInfoDlg dlg;
    int result = 0;
    ASSERT_TRUE(dlg.OnInitDialog(&result));
    ASSERT_TRUE(Type(dlg.m_grid, 4, QStringLiteral("改名後の工事")));
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(g_projectStore.m_info.ProjectName, QStringLiteral("改名後の工事"));
    EXPECT_TRUE(g_projectStore.m_bModified); // written after the folder is renamed
    _TOVIKINFO onDisk;
    // m_folder is still the old path, because the dialog itself does not rename the folder.
    ASSERT_TRUE(CProjectStore::ReadInfoFile(m_folder + kInfoFileName, &onDisk));
    EXPECT_EQ(onDisk.ProjectName, before);
}
