// The album settings and project information pages on real album files: the template list, the
// new-album wizard's last page creating the album, renaming from the properties, the information rows.

#include "albumcheck.h"
#include "albumfile.h"
#include "albuminfodlg.h"
#include "albuminforules.h"
#include "albumlayoutdlg.h"
#include "codec.h"
#include "msgrecorder.h"
#include "qzgridctrl.h"
#include "qziconlistbox.h"
#include "qzpushbutton.h"
#include "sandbox.h"
#include "settings.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// QFile::open does not make folders, so the parent path is created first. The ASSERT leaves just
// this helper, so a failed open marks the test as failed while the caller runs on.
void writeText(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The name goes in as CP932 bytes through Sjis::Encode; an empty name leaves a bare "Name=" line,
// which is how a test makes an unnamed template. Point1 walks the corners of a rectangle 300 wide
// and 225 high, FramePoint1 those of one 200 wide beside it.
QByteArray layoutText(const QString& name)
{
    return "[layout]\r\nName=" + Sjis::Encode(name) +
           "\r\nCount=1\r\nPoint1=30,40, 330,40, 330,265, 30,265\r\n" +
           "FramePoint1=350,40, 550,40, 550,265, 350,265\r\nFontName=MS UI Gothic\r\nFontSize=12\r\n";
}

using TestSandbox::EnvOverride;

// Hidden files are listed too, so a leftover file of that kind also breaks a comparison with the
// expected names. Sorting by name keeps the comparison independent of the disk's order.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The dialogs work on the global g_albumFile and on g_appIni.AlbumDir, so the fixture gives each
// test a fresh album folder and afterwards closes the album and puts the old folder back.
class AlbumSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The comma expression gives the static a value, so InitGlobalSettings runs once however
        // many tests use the fixture, and before AlbumDir is read and replaced below.
        static const bool settings = (InitGlobalSettings(), true);
        (void)settings;
        // The tests append file names directly to this path, so they count on NewFolder returning
        // it with a trailing slash.
        m_folder = TestSandbox::NewFolder(QStringLiteral("albums"));
        m_oldAlbumDir = g_appIni.AlbumDir;
        g_appIni.AlbumDir = m_folder;
    }
    void TearDown() override
    {
        // The album is closed before the check below, so that AlbumCheck reads a finished file
        // rather than one still open for changes. A test may therefore end with its album open.
        if (g_albumFile.IsOpen())
            g_albumFile.Close();
        g_appIni.AlbumDir = m_oldAlbumDir;
        // Every album the dialogs left reads whole.
        QDirIterator albums(m_folder, {QStringLiteral("*.vlb")}, QDir::Files, QDirIterator::Subdirectories);
        // The search goes into subfolders because the properties test keeps albums under "sub/". A
        // problem found here still fails the test that has just run.
        while (albums.hasNext()) {
            const QString path = albums.next();
            EXPECT_EQ(AlbumCheck::Problems(path), QStringList()) << path.toStdString();
        }
    }
    // An album as the editor leaves it, with a marker in its header.
    void makeAlbum(const QString& path, const QString& routeName)
    {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(g_albumFile.Open(path, 1, 0));
        // The header name equals the file name without its suffix, "old" for "old.vlb", which the
        // properties test expects to find in the name field. The route name is the marker that
        // tells later whose content a file holds.
        g_albumFile.EditHeader().name = QFileInfo(path).completeBaseName();
        g_albumFile.EditHeader().routeName = routeName;
        g_albumFile.Close();
    }
    // The wizard's two last pages with the given name and entries, up to the information page's OK.
    bool runWizard(const QString& name, const QString& start, const QString& end)
    {
        // A bare widget is enough as the page before the settings page, since just its address is
        // handed over. The dialogs are locals and are gone when the helper returns; what remains
        // is the album in g_albumFile and on disk.
        QWidget chooser;
        CAlbumLayoutDlg layout;
        layout.m_pPrevPage = &chooser;
        layout.OnInitDialog();
        layout.m_pName->setText(name);
        // Entry 3 comes back from the created header as quality 60, and size entry 5 as 1400 by
        // 1400.
        layout.m_pQuality->setCurrentIndex(3);
        layout.m_pSize->setCurrentIndex(5);
        CAlbumInfoDlg info;
        info.m_pPrevPage = &layout;
        info.m_nMode = 1;
        int result = 0;
        if (!info.OnInitDialog(&result))
            return false;
        info.m_grid->CancelEdit(); // the first row's editor is open
        // The cells are written directly, not through EditCell and CommitEdit as in the
        // information rows test, so the dates reach OnOK just as the caller spelled them. Row 1 is
        // the order year, 4 the project name, 6 and 7 the start and end dates.
        info.m_grid->SetTextMatrix(1, CAlbumInfoDlg::kValueCol, QStringLiteral("2024"));
        info.m_grid->SetTextMatrix(4, CAlbumInfoDlg::kValueCol, QStringLiteral("国道〜改良工事"));
        info.m_grid->SetTextMatrix(6, CAlbumInfoDlg::kValueCol, start);
        info.m_grid->SetTextMatrix(7, CAlbumInfoDlg::kValueCol, end);
        // Rows count from 1 and the header's flags from 0, so hiding row 2 sets hideOnCover[1].
        info.ToggleCover(2);
        return info.OnOK();
    }

    QString m_folder;
    QString m_oldAlbumDir;
};

} // namespace

// Numbers 1, 2, 3 and 5 exist. File 2 has no name and is passed over, the search ends at the
// missing 4, and so layout5.ini is not reached: two rows remain, from files 1 and 3.
TEST_F(AlbumSettings, TemplateListStopsAtTheFirstMissingNumberAndSkipsUnnamedFiles)
{
    const QString program = TestSandbox::NewFolder(QStringLiteral("program"));
    const QString user = TestSandbox::NewFolder(QStringLiteral("user"));
    writeText(program + QStringLiteral("Album/Layout/layout1.ini"), layoutText(QStringLiteral("一面")));
    writeText(program + QStringLiteral("Album/Layout/layout2.ini"), layoutText(QString()));
    writeText(program + QStringLiteral("Album/Layout/layout3.ini"), layoutText(QStringLiteral("Three")));
    writeText(program + QStringLiteral("Album/Layout/layout5.ini"), layoutText(QStringLiteral("Five")));
    // The overrides are named variables declared before the dialog, so they outlive it and hold
    // for each refill in the loop.
    EnvOverride app("TOVIK_APP_DIR", program);
    EnvOverride data("TOVIK_USER_DATA_DIR", user);
    CAlbumLayoutDlg dlg;
    // "three" finds "Three" in row 1, so letter case does not matter. "Five" lies beyond the gap
    // and is not in the list, and like the empty name it falls back to row 0.
    struct Case
    {
        QString select;
        int row;
    } cases[] = {{"three", 1}, {"一面", 0}, {"Five", 0}, {"", 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(dlg.FillLayoutList(c.select), 2);
        EXPECT_EQ(dlg.m_pLayouts->item(0)->text(), QStringLiteral("一面"));
        EXPECT_EQ(dlg.m_pLayouts->item(1)->text(), QStringLiteral("Three"));
        EXPECT_EQ(dlg.m_pLayouts->currentRow(), c.row) << c.select.toStdString();
    }
}

TEST_F(AlbumSettings, SavedSizeOutOfRangeSelectsTheLastAndTheNameIsProposed)
{
    // Both values must be stored before OnInitDialog, which picks the selections from them. 9 is
    // past the end of the size list and gives its last entry; 2 is in range and gives the third
    // quality, 30%.
    g_regUser.SetInt(QStringLiteral("Default\\Album"), QStringLiteral("ImageSize"), 9);
    g_regUser.SetInt(QStringLiteral("Default\\Album"), QStringLiteral("quarry"), 2);
    QWidget chooser;
    CAlbumLayoutDlg dlg;
    dlg.m_pPrevPage = &chooser;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_pSize->currentText(), QStringLiteral("1400 × 1400"));
    EXPECT_EQ(dlg.m_pQuality->currentText(), QStringLiteral("30%"));
    EXPECT_TRUE(dlg.m_pName->text().startsWith(QStringLiteral("新規")));
    EXPECT_TRUE(dlg.IsNewAlbum());
    // The settings store is shared with the tests that follow, so values within range are put
    // back.
    g_regUser.SetInt(QStringLiteral("Default\\Album"), QStringLiteral("ImageSize"), 4);
    g_regUser.SetInt(QStringLiteral("Default\\Album"), QStringLiteral("quarry"), 5);
}

TEST_F(AlbumSettings, WizardCreatesTheAlbumOnlyWhenItsLastPageIsConfirmed)
{
    CMsgRecorder messages;
    // The start date uses slashes without leading zeros and the end date uses dashes; the wizard
    // has to take both spellings without a message.
    ASSERT_TRUE(
        runWizard(QStringLiteral("現場〜写真"), QStringLiteral("2024/4/1"), QStringLiteral("2025-03-31")));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    // The wave dash an input method types is kept in its CP932 form, in the file name as in the header.
    const QString path = m_folder + QStringLiteral("現場～写真.vlb");
    EXPECT_EQ(entries(m_folder), QStringList{QStringLiteral("現場～写真.vlb")});
    ASSERT_TRUE(g_albumFile.IsOpen());
    EXPECT_EQ(g_albumFile.GetPath(), path);
    // Closing and opening again makes the checks below read the file, not the header the wizard
    // left in memory.
    g_albumFile.Close();

    ASSERT_TRUE(g_albumFile.Open(path, 0, 1));
    const AlbumHeader& h = g_albumFile.Header();
    EXPECT_EQ(h.name, QStringLiteral("現場～写真"));
    // The header keeps the chosen 60, while GetQualityFactor returns 81 for the same album: the
    // two numbers are on different scales and must not be swapped.
    EXPECT_EQ(h.quality, 60);
    EXPECT_EQ(g_albumFile.GetQualityFactor(), 81);
    EXPECT_EQ(h.maxWidth, 1400);
    EXPECT_EQ(h.maxHeight, 1400);
    EXPECT_FALSE(h.layoutName.isEmpty());
    EXPECT_EQ(h.orderYear, 2024);
    EXPECT_EQ(h.projectName, QStringLiteral("国道～改良工事"));
    EXPECT_EQ(h.startDate.wYear, 2024);
    EXPECT_EQ(h.startDate.wMonth, 4);
    EXPECT_EQ(h.endDate.wYear, 2025);
    // Thirteen flags, one for each information row; the wizard helper toggled row 2, so just index
    // 1 is set.
    const std::array<quint8, 13> hidden{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(h.hideOnCover, hidden);
    AlbumPageItems templ;
    EXPECT_TRUE(g_albumFile.ReadPageItems(AlbumKey::Template, &templ, 0));
    EXPECT_GE(templ.frameCount, 1);
}

TEST_F(AlbumSettings, RefusedOrDeclinedWizardLeavesTheOldAlbumAndNoFile)
{
    const QString path = m_folder + QStringLiteral("工事A.vlb");
    // In the first case the end lies one day before the start, so the date message comes last and
    // no answer is queued. In the second, equal dates pass that check and the overwrite question
    // is reached. In the third, an empty end date is accepted although a start is given.
    struct Case
    {
        const char* what;
        QString start, end;
        QList<int> answers;
        bool created;
        QString message;
    } cases[] = {
        {"dates out of order",
         "2024-04-02",
         "2024-04-01",
         {},
         false,
         "工期終了日は開始日以降の日付を入力して下さい。"},
        {"overwrite declined",
         "2024-04-01",
         "2024-04-01",
         {IDNO},
         false,
         "既に同じ名前のアルバムが存在します、上書きしますか？"},
        {"empty end date",
         "2024-04-02",
         "",
         {IDYES},
         true,
         "既に同じ名前のアルバムが存在します、上書きしますか？"},
    };
    for (const Case& c : cases) {
        // The old album is written anew for each case, so that no case depends on what the one
        // before did to the file. The recorder is new as well, so no unused answer carries over.
        makeAlbum(path, QStringLiteral("old"));
        CMsgRecorder messages;
        for (int answer : c.answers)
            messages.Answer(answer);
        EXPECT_EQ(runWizard(QStringLiteral("工事A"), c.start, c.end), c.created) << c.what;
        EXPECT_EQ(messages.LastText(), c.message) << c.what;
        // A created album is still open in g_albumFile, while a refused wizard may leave nothing
        // open; closing it here lets both be read again from disk.
        if (g_albumFile.IsOpen())
            g_albumFile.Close();
        EXPECT_EQ(entries(m_folder), QStringList{QStringLiteral("工事A.vlb")}) << c.what;
        ASSERT_TRUE(g_albumFile.Open(path, 0, 1));
        // The wizard helper leaves the route row empty, so "old" proves the former file survived
        // and an empty route proves it was replaced.
        EXPECT_EQ(g_albumFile.Header().routeName, c.created ? QString() : QStringLiteral("old")) << c.what;
        if (c.created)
            EXPECT_EQ(g_albumFile.Header().endDate, SYSTEMTIME{}) << c.what;
        g_albumFile.Close();
    }
}

TEST_F(AlbumSettings, PropertiesMoveTheAlbumOnlyForANewName)
{
    struct Case
    {
        QString start; // relative to the album folder
        QString name;
        QString expectedFile;
        bool ok;
    } cases[] = {
        {"old.vlb", "OLD", "old.vlb", true}, // letter case only: the file stays
        {"old.vlb", "新しい〜名前", "新しい～名前.vlb", true},
        {"sub/old.vlb", "old", "sub/old.vlb", true},       // nothing changed: the file stays where it is
        {"sub/other.vlb", "other", "sub/other.vlb", true}, // even beside a namesake in the album folder
        {"sub/old.vlb", "renamed", "renamed.vlb", true},   // a new name moves it into the album folder
        {"old.vlb", "other", "old.vlb", false},
    };
    for (const Case& c : cases) {
        // Starting from an empty folder keeps files moved or renamed by one case from colliding
        // with the next. The album was closed at the end of the previous pass, so nothing in the
        // folder is in use.
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        // This namesake exists in each case, and it is what makes the last one fail: renaming
        // old.vlb to "other" would land on it.
        makeAlbum(m_folder + QStringLiteral("other.vlb"), QStringLiteral("other"));
        makeAlbum(m_folder + c.start, QStringLiteral("mine"));
        ASSERT_TRUE(g_albumFile.Open(m_folder + c.start, 0, 0));
        CMsgRecorder messages;
        CAlbumLayoutDlg dlg;
        dlg.OnInitDialog();
        EXPECT_FALSE(dlg.IsNewAlbum());
        EXPECT_EQ(dlg.m_pName->text(), QFileInfo(c.start).completeBaseName());
        dlg.m_pName->setText(c.name);
        EXPECT_EQ(dlg.ApplyToAlbum(0), c.ok ? 1 : 0) << c.name.toStdString();
        const QString expected = m_folder + c.expectedFile;
        // Absolute paths are compared so that a difference in how the two paths are spelled does
        // not count, only the file they lead to.
        EXPECT_EQ(QFileInfo(g_albumFile.GetPath()).absoluteFilePath(), QFileInfo(expected).absoluteFilePath())
            << c.name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(expected));
        // The marker shows that the open album is still the one that was edited, not the "other"
        // one beside it, after a refusal as well.
        EXPECT_EQ(g_albumFile.Header().routeName, QStringLiteral("mine"));
        if (c.ok) {
            // The header follows the typed name even when the file stays: in the first case it
            // becomes "OLD" while the file is still old.vlb.
            EXPECT_EQ(g_albumFile.Header().name, Sjis::ToCp932Forms(c.name));
            EXPECT_FALSE(QFileInfo::exists(m_folder + c.start) && c.start != c.expectedFile);
        } else {
            EXPECT_EQ(messages.LastText(), QStringLiteral("既に同じ名前のアルバムが存在します。"));
        }
        g_albumFile.Close();
    }
}

TEST_F(AlbumSettings, InformationRowsCommitDatesAndKeepTheCoverChecks)
{
    makeAlbum(m_folder + QStringLiteral("a.vlb"), QStringLiteral("route"));
    ASSERT_TRUE(g_albumFile.Open(m_folder + QStringLiteral("a.vlb"), 0, 0));
    // Index 4 belongs to row 5, which is why CoverShown(5) is false below while its neighbour, row
    // 4, is still shown.
    g_albumFile.EditHeader().hideOnCover[4] = 1;
    CMsgRecorder messages;
    CAlbumInfoDlg dlg;
    dlg.m_nMode = 0;
    int result = 0;
    ASSERT_TRUE(dlg.OnInitDialog(&result));
    // The dialog is not on screen here, so isVisible would be false for its other buttons too;
    // isHidden tells that this one was hidden on purpose.
    EXPECT_TRUE(dlg.m_back->isHidden());
    EXPECT_EQ(dlg.m_grid->TextMatrix(1, CAlbumInfoDlg::kValueCol), QString()); // order year 0
    EXPECT_EQ(dlg.m_grid->TextMatrix(3, CAlbumInfoDlg::kValueCol), QStringLiteral("route"));
    EXPECT_FALSE(dlg.CoverShown(5));
    EXPECT_TRUE(dlg.CoverShown(4));
    // The cases run in order on one grid. Month 13 is refused and leaves the first case's date in
    // row 6, and the last case replaces the empty end date; the header checks after OnOK rest on
    // both. For a refused entry the shown text is not compared.
    struct Case
    {
        int row;
        QString typed;
        bool accepted;
        QString shown;
    } cases[] = {
        {6, "2024/4/1", true, "2024-04-01"},
        {6, "2024/13/1", false, ""},
        {7, "", true, ""},
        {7, "2024-4-3", true, "2024-04-03"},
    };
    for (const Case& c : cases) {
        messages.Clear();
        dlg.m_grid->Select(c.row, CAlbumInfoDlg::kValueCol);
        dlg.m_grid->EditCell();
        ASSERT_NE(dlg.m_grid->EditWindow(), nullptr);
        dlg.m_grid->EditWindow()->setText(c.typed);
        EXPECT_EQ(dlg.m_grid->CommitEdit(), c.accepted) << c.typed.toStdString();
        if (c.accepted)
            EXPECT_EQ(dlg.m_grid->TextMatrix(c.row, CAlbumInfoDlg::kValueCol), c.shown);
        else {
            EXPECT_EQ(messages.LastText(), QStringLiteral("正しい日付を入力して下さい。"));
            // A refused entry leaves the cell in editing, so it is cancelled before the next case
            // selects another cell.
            dlg.m_grid->CancelEdit();
        }
    }
    // Row 5 was hidden and comes back, row 2 was shown and goes, so the two toggles cover both
    // directions.
    dlg.ToggleCover(5);
    dlg.ToggleCover(2);
    ASSERT_TRUE(dlg.OnOK());
    const AlbumHeader& h = g_albumFile.Header();
    EXPECT_EQ(h.hideOnCover[4], 0);
    EXPECT_EQ(h.hideOnCover[1], 1);
    EXPECT_EQ(h.startDate.wDay, 1);
    EXPECT_EQ(h.endDate.wDay, 3);
    EXPECT_EQ(h.routeName, QStringLiteral("route"));
}

TEST(AlbumInfoRules, RowsReadAndStoreTheirHeaderFields)
{
    AlbumHeader h;
    // One header goes through the cases in order, so later ones build on earlier ones. An empty
    // year leaves the stored 2200 alone, since the grid could not show it, whereas an empty date
    // does clear the start date; the two checks after the loop confirm both.
    struct Case
    {
        int row;
        QString text;
        QString shown;
    } cases[] = {
        {1, "2024", "2024"},   {1, "2200", ""}, // stored, but outside what the grid shows
        {1, "", ""},                            // keeps the hidden year
        {2, "No.12", "No.12"}, {6, "2024/2/29", "2024/02/29"},
        {6, "", ""},           {7, "2025/3/31", "2025/03/31"},
        {11, "1234", "1234"},  {13, "C-9", "C-9"},
    };
    for (const Case& c : cases) {
        AlbumInfoRules::StoreRow(&h, c.row, c.text);
        EXPECT_EQ(AlbumInfoRules::RowText(h, c.row), c.shown) << c.row << " " << c.text.toStdString();
    }
    EXPECT_EQ(h.orderYear, 2200);
    EXPECT_EQ(h.startDate, SYSTEMTIME{});
    for (int row = 1; row <= AlbumInfoRules::kRowCount; ++row) {
        // The text and the flag are opposites: "1" means shown on the cover and stores 0, "0"
        // stores 1. Row 1 is odd, so it gets "0" and hideOnCover[0] becomes 1.
        AlbumInfoRules::StoreCover(&h, row, row % 2 ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(h.hideOnCover[size_t(row - 1)], row % 2 ? 1 : 0);
        EXPECT_EQ(AlbumInfoRules::CoverText(h, row), row % 2 ? QStringLiteral("0") : QStringLiteral("1"));
    }
    // The header form uses backslashes and keeps the trailing one.
    EXPECT_EQ(AlbumInfoRules::ProjectFolderField(QStringLiteral("本社/国道工事/")),
              QStringLiteral("本社\\国道工事\\"));
}
