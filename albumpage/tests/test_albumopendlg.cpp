// The album open dialog on real album files: which folder it opens on, the information grid, opening
// (with the album's project, which is checked), moving to the trash, backups, and the viewer's form.

#include "albumfixture.h"
#include "albumimagelist.h"
#include "albumopendlg.h"
#include "albumproject.h"
#include "inputbox.h"
#include "msgrecorder.h"
#include "pickeranswer.h"
#include "projectstore.h"
#include "qstringprinter.h"
#include "qzgridctrl.h"
#include "qzshellfoldertree.h"
#include "qzskinbitmap.h"
#include "qztoolbutton.h"
#include "sandbox.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Where the dialog keeps the folder it was last used on; tests write it to choose the start
// folder.
const QString kFolderKey = QStringLiteral("Default\\AlbumOpen");

// Answers the next input boxes, one text each, as they show: OK with the text, or cancel for a null text.
// What each box showed goes to shown.
void AnswerInputBoxes(const QStringList& texts, QStringList* shown)
{
    // Both live on the heap because this function returns before the first box opens; the timer
    // then fires inside the box's own event loop. Call it before the command that opens the box,
    // with at least one text and no more texts than boxes, or the timer goes on looking.
    auto* look = new QTimer;
    auto* left = new QStringList(texts);
    QObject::connect(look, &QTimer::timeout, [look, left, shown] {
        auto* box = qobject_cast<CInputBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        // Marks the box so that a later tick which still finds it open does not spend a second
        // text on it.
        box->setProperty("answered", true);
        shown->append(box->Edit()->text());
        const QString text = left->takeFirst();
        // Cleaned up before the last box is closed, as nothing here is touched afterwards. The
        // timer needs deleteLater because this code runs inside its own signal; text is a copy and
        // outlives the list.
        if (left->isEmpty()) {
            look->stop();
            look->deleteLater();
            delete left;
        }
        // Null and empty differ here: QString() cancels, while an empty but non-null text would be
        // entered.
        if (text.isNull()) {
            box->reject();
            return;
        }
        box->Edit()->setText(text);
        box->accept();
    });
    look->start(10);
}

// Finds a command by the id in its action's data, so the tests do not depend on captions or order.
// Returns null for an unknown id.
QAction* MenuCommand(const QMenu* menu, int id)
{
    for (QAction* action : menu->actions()) {
        if (action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

// The trash's copies of a file (a name already in the trash gets a number).
QStringList Trashed(const QString& baseName)
{
    const QString trash = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/files/");
    // Matches by prefix to catch the numbered copies, so the base name must not be the start of
    // another trashed file's name.
    return QDir(trash).entryList({baseName + QLatin1Char('*')});
}

// Gives each test empty album and photo folders and no saved dialog settings. The dialogs work on
// global objects, which is why these are set up and closed here and not in the tests.
class AlbumOpenDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalSettings();
        // The skins serve the whole test program, so they are loaded by the first test only.
        static bool skins = false;
        if (!skins) {
            LoadSkinBitmaps();
            skins = true;
        }
        // Otherwise a folder saved by an earlier test would decide where the next dialog opens.
        g_regUser.DeleteKey(kFolderKey);
        g_regUser.DeleteKey(QStringLiteral("Default\\DataBackup"));
        g_appIni.AlbumDir = TestSandbox::NewFolder(QStringLiteral("albums"));
        g_appIni.PhotoDir = TestSandbox::NewFolder(QStringLiteral("photos"));
    }
    void TearDown() override
    {
        // An opened album and project outlive their dialog and would stay open into the next test.
        g_albumFile.Close();
        g_projectStore.Close();
    }
    // Makes an album whose file name and header name agree; any name already in sample is
    // overwritten.
    QString album(const QString& folder, const QString& name, AlbumSample sample = {})
    {
        sample.name = name;
        const QString path = folder + name + QStringLiteral(".vlb");
        EXPECT_TRUE(MakeAlbumFile(path, sample));
        return path;
    }
    static QString currentName(const CAlbumOpenDlg& dlg)
    {
        AlbumListItem item;
        // With nothing selected the index is -1, GetItem fails and the name comes back empty.
        return dlg.m_shelf->GetItem(dlg.m_shelf->CurrentItem(), &item) > 0 ? item.header.name : QString();
    }
    // Column 0 holds the captions and column 1 the values.
    static QString gridValue(const CAlbumOpenDlg& dlg, int row) { return dlg.m_grid->TextMatrix(row, 1); }
};

} // namespace

// The album folder holds two albums and the other folder one, so the count alone tells which was
// opened. A saved folder that is gone must not fall back to the album folder: the shelf stays
// empty and the grid shrinks to one row.
TEST_F(AlbumOpenDlgTest, OpensOnTheSavedFolderOrTheAlbumFolder)
{
    album(g_appIni.AlbumDir, QStringLiteral("本社"));
    album(g_appIni.AlbumDir, QStringLiteral("支社"));
    const QString other = TestSandbox::NewFolder(QStringLiteral("other"));
    album(other, QStringLiteral("別"));
    struct Case
    {
        const char* what;
        QString saved;
        int albums;
        int gridRows;
    } const cases[] = {
        {"nothing saved", QString(), 2, CAlbumOpenDlg::kInfoRows},
        {"a saved folder", other, 1, CAlbumOpenDlg::kInfoRows},
        {"a saved folder that is gone", other + QStringLiteral("gone/"), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_regUser.SetString(kFolderKey, QStringLiteral("Folder"), c.saved);
        CAlbumOpenDlg dlg;
        // Called directly, so the dialog is filled without being shown.
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.m_shelf->GetItemCount(), c.albums);
        EXPECT_EQ(dlg.m_grid->Rows(), c.gridRows);
        EXPECT_EQ(dlg.m_shelf->CurrentItem(), c.albums > 0 ? 0 : -1);
        QString selected;
        // The tree has a selected path exactly in the cases where the folder exists.
        EXPECT_EQ(dlg.m_tree->GetSelectedPath(&selected) != nullptr, c.albums > 0) << selected.toStdString();
    }
}

// Tries both edges of the accepted years: 1901 and 2199 are shown, while 1900, 2200 and 0 leave
// the cell blank.
TEST_F(AlbumOpenDlgTest, TheGridShowsTheCurrentAlbumsHeader)
{
    struct Case
    {
        int year;
        QString shown;
    } const cases[] = {{0, QString()},
                       {1900, QString()},
                       {1901, QStringLiteral("1901")},
                       {2199, QStringLiteral("2199")},
                       {2200, QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        // A new folder for each year keeps its album the only one, and so the current one.
        const QString folder = TestSandbox::NewFolder();
        AlbumSample sample;
        sample.orderYear = c.year;
        sample.photoTotal = 37;
        album(folder, QStringLiteral("年度"), sample);
        g_regUser.SetString(kFolderKey, QStringLiteral("Folder"), folder);
        CAlbumOpenDlg dlg;
        dlg.OnInitDialog();
        ASSERT_EQ(dlg.m_grid->Rows(), CAlbumOpenDlg::kInfoRows);
        EXPECT_EQ(dlg.m_grid->TextMatrix(1, 0), QStringLiteral("発注年度"));
        EXPECT_EQ(gridValue(dlg, 1), c.shown);
        // MakeAlbumFile builds the project name from the album's name plus 工事.
        EXPECT_EQ(gridValue(dlg, 4), QStringLiteral("年度工事"));
        EXPECT_EQ(gridValue(dlg, 6), QStringLiteral("2024/04/15"));
        EXPECT_EQ(gridValue(dlg, 7), QString()); // no end date
        EXPECT_EQ(dlg.m_grid->TextMatrix(14, 0), QStringLiteral("写真枚数"));
        EXPECT_EQ(gridValue(dlg, 14), QStringLiteral("37"));
    }
}

// The album opens in each case; only the project depends on the stored path. An empty path or a
// project that no longer exists is passed over silently, while a path that is absolute, contains
// dot dot or leads out through a link brings one message.
TEST_F(AlbumOpenDlgTest, OpeningTakesTheAlbumsProjectOnlyWhenItLiesInsideThePhotoFolder)
{
    ASSERT_FALSE(TestSandbox::MakeProjectFolder(g_appIni.PhotoDir + QStringLiteral("書庫/橋梁工事/"),
                                                QStringLiteral("橋梁工事"))
                     .isEmpty());
    const QString outside = TestSandbox::NewFolder(QStringLiteral("outside"));
    ASSERT_FALSE(
        TestSandbox::MakeProjectFolder(outside + QStringLiteral("p/"), QStringLiteral("外")).isEmpty());
    // By its text this path lies inside the photo folder; only following the link shows that it
    // leads out.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("p"), g_appIni.PhotoDir + QStringLiteral("書庫/近道")));
    // Starts by stepping out of the photo folder and leads to the outer project folder's name.
    const QString escape = QStringLiteral("..\\") + QDir(g_appIni.PhotoDir).relativeFilePath(outside + "p");
    struct Case
    {
        const char* what;
        QString projectFolder;
        bool opened;
        int messages;
    } const cases[] = {
        {"inside", QStringLiteral("書庫\\橋梁工事\\"), true, 0},
        {"no project", QString(), false, 0},
        {"project gone", QStringLiteral("書庫\\撤去済\\"), false, 0},
        {"up and out", escape, false, 1},
        {"dot dot inside", QStringLiteral("書庫\\..\\書庫\\橋梁工事\\"), false, 1},
        {"absolute", QDir::toNativeSeparators(outside + QStringLiteral("p")), false, 1},
        {"a link out", QStringLiteral("書庫\\近道\\"), false, 1},
        {"drive", QStringLiteral("C:\\写真管理\\書庫\\橋梁工事\\"), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = TestSandbox::NewFolder();
        AlbumSample sample;
        sample.projectFolder = c.projectFolder;
        const QString path = album(folder, QStringLiteral("台帳"), sample);
        g_regUser.SetString(kFolderKey, QStringLiteral("Folder"), folder);
        CAlbumOpenDlg dlg;
        dlg.OnInitDialog();
        // Created after the dialog is filled, so the count covers OnOpen alone.
        CMsgRecorder messages;
        dlg.OnOpen();
        EXPECT_EQ(dlg.result(), 1);
        EXPECT_TRUE(g_albumFile.IsOpen());
        EXPECT_FALSE(g_albumFile.IsReadOnly());
        EXPECT_EQ(g_albumFile.GetPath(), path);
        // The dot dot case would lead back to a valid project and is still refused, so the form of
        // the path counts and not just where it ends.
        EXPECT_EQ(bool(g_projectStore.m_bLoaded), c.opened);
        EXPECT_EQ(messages.Count(), c.messages) << messages.LastText().toStdString();
        // Opening also saves the folder for the next time, even when the project was refused.
        EXPECT_EQ(g_regUser.GetString(kFolderKey, QStringLiteral("Folder")), folder);
        // Closed within the loop, so that the next case cannot pass on the album or project of
        // this one.
        g_albumFile.Close();
        g_projectStore.Close();
    }
}

// The project here is valid and inside the photo folder, so leaving it unloaded can only come from
// the viewer's mode.
TEST_F(AlbumOpenDlgTest, TheViewersFormOnlyOpensAndOpensReadOnlyWithoutTheProject)
{
    ASSERT_FALSE(TestSandbox::MakeProjectFolder(g_appIni.PhotoDir + QStringLiteral("書庫/工事/"),
                                                QStringLiteral("工事"))
                     .isEmpty());
    AlbumSample sample;
    sample.projectFolder = QStringLiteral("書庫\\工事\\");
    const QString path = album(g_appIni.AlbumDir, QStringLiteral("見るだけ"), sample);
    // Compared at the end to show that opening and closing in the viewer leaves the album's bytes
    // unchanged.
    const QByteArray before = FileBytes(path);
    CAlbumOpenDlg dlg(nullptr, CAlbumOpenDlg::Mode::Viewer);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("工事写真台帳  読み込み"));
    EXPECT_EQ(dlg.m_new, nullptr);
    EXPECT_EQ(dlg.m_delete, nullptr);
    EXPECT_EQ(dlg.m_settings, nullptr);
    EXPECT_EQ(dlg.m_shelfMenu, nullptr);
    QStringList captions;
    for (const QZToolButton* button : dlg.findChildren<QZToolButton*>())
        captions << button->text();
    // Sorted so that the order in which the buttons were created does not matter. Exactly two
    // captions also rules out any further button.
    captions.sort();
    EXPECT_EQ(captions, QStringList({QStringLiteral("閉じる"), QStringLiteral("開く(&O)")}));
    dlg.OnInitDialog();
    dlg.OnOpen();
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_TRUE(g_albumFile.IsReadOnly());
    EXPECT_FALSE(g_projectStore.m_bLoaded);
    g_albumFile.Close();
    EXPECT_EQ(FileBytes(path), before);
}

// Both modes start on the empty album folder. Result 0 shows that the dialog has not ended, in
// contrast to 1 after opening.
TEST_F(AlbumOpenDlgTest, OpenWithoutAnAlbumSaysSoAndStays)
{
    for (const CAlbumOpenDlg::Mode mode : {CAlbumOpenDlg::Mode::Editor, CAlbumOpenDlg::Mode::Viewer}) {
        CAlbumOpenDlg dlg(nullptr, mode);
        dlg.OnInitDialog();
        CMsgRecorder messages;
        dlg.OnOpen();
        EXPECT_EQ(messages.LastText(), QStringLiteral("開く工事写真台帳が存在しません。"));
        EXPECT_EQ(messages.LastCaption(), QStringLiteral("工事写真台帳"));
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_FALSE(g_albumFile.IsOpen());
    }
}

TEST_F(AlbumOpenDlgTest, DeleteMovesTheAlbumToTheTrashOnlyWhenTheUserSaysYes)
{
    const QString folder = g_appIni.AlbumDir;
    album(folder, QStringLiteral("ごみA"));
    const QString middle = album(folder, QStringLiteral("ごみB"));
    album(folder, QStringLiteral("ごみC"));
    CAlbumOpenDlg dlg;
    dlg.OnInitDialog();
    // Takes the middle of three, so the tests below can tell the following album from the
    // preceding one.
    dlg.m_shelf->SetCurSel(1, 1);
    CMsgRecorder messages;
    // Answers are given before the call, because the question comes up inside OnDelete.
    messages.Answer(IDNO);
    dlg.OnDelete();
    EXPECT_EQ(messages.LastText(),
              QStringLiteral("選択の工事写真台帳「ごみB」をごみ箱へ移してもよろしいですか？"));
    EXPECT_TRUE(QFile::exists(middle));
    EXPECT_EQ(dlg.m_shelf->GetItemCount(), 3);

    messages.Answer(IDYES);
    dlg.OnDelete();
    EXPECT_FALSE(QFile::exists(middle));
    EXPECT_EQ(Trashed(QStringLiteral("ごみB")).size(), 1);
    EXPECT_EQ(dlg.m_shelf->GetItemCount(), 2);
    // The album behind the deleted one takes over its place and the selection, and the grid
    // follows it.
    EXPECT_EQ(currentName(dlg), QStringLiteral("ごみC"));
    EXPECT_EQ(gridValue(dlg, 4), QStringLiteral("ごみC工事"));

    // One yes for each call: the first removes ごみC, after which ごみA must have become current for
    // the second to work.
    messages.Answer({IDYES, IDYES});
    dlg.OnDelete();
    dlg.OnDelete();
    EXPECT_EQ(dlg.m_shelf->GetItemCount(), 0);
    EXPECT_EQ(dlg.m_grid->Rows(), 1);
    // The files have really left the folder, not just the shelf.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    messages.Clear();
    dlg.OnDelete(); // nothing left: no question
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(AlbumOpenDlgTest, ABackupCopiesTheAlbumIntoAnotherFolderOnly)
{
    const QString path = album(g_appIni.AlbumDir, QStringLiteral("控え"));
    const QString target = TestSandbox::NewFolder(QStringLiteral("backup"));
    CAlbumOpenDlg dlg;
    dlg.OnInitDialog();
    CMsgRecorder messages;

    // Set up before OnBackup, which opens the picker itself.
    AnswerFolderPicker(g_appIni.AlbumDir);
    dlg.OnBackup();
    EXPECT_EQ(messages.LastText(),
              QStringLiteral("バックアップ元フォルダと同じフォルダにはバックアップ出来ません。"));
    // The refused backup must not leave a second file beside the album.
    EXPECT_EQ(QDir(g_appIni.AlbumDir).entryList(QDir::Files).size(), 1);

    AnswerFolderPicker(target);
    dlg.OnBackup();
    EXPECT_EQ(messages.LastText(), QStringLiteral("バックアップ完了しました。"));
    EXPECT_EQ(messages.LastCaption(), QStringLiteral("データバックアップ"));
    EXPECT_EQ(FileBytes(target + QStringLiteral("控え.vlb")), FileBytes(path));
    // Compared as QDir, so a trailing separator in the saved text makes no difference.
    EXPECT_TRUE(QDir(g_regUser.GetString(QStringLiteral("Default\\DataBackup"),
                                         QStringLiteral("AlbumBackup"))) == QDir(target));

    // A copy already there is replaced only when the user agrees.
    ASSERT_TRUE(WriteFileBytes(target + QStringLiteral("控え.vlb"), "older"));
    messages.Clear();
    // Answering no must keep the old copy, whose content "older" could not come from a backup.
    messages.Answer(IDNO);
    AnswerFolderPicker(target);
    dlg.OnBackup();
    EXPECT_EQ(FileBytes(target + QStringLiteral("控え.vlb")), QByteArray("older"));
}

// Return would normally press a dialog's default button; here it must neither open the selected
// album nor close the dialog. Escape ends it with 2, and by then the shelf has been emptied.
TEST_F(AlbumOpenDlgTest, EnterEndsNothingAndCloseEndsWithCancel)
{
    album(g_appIni.AlbumDir, QStringLiteral("鍵"));
    CAlbumOpenDlg dlg;
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 2);
    EXPECT_EQ(dlg.m_shelf->GetItemCount(), 0);
    EXPECT_FALSE(g_albumFile.IsOpen());
}

// The first dialog saves its layout explicitly and is destroyed; the second must read it back when
// shown.
TEST_F(AlbumOpenDlgTest, TheWindowAndItsBarsComeBackWhereTheyWere)
{
    {
        CAlbumOpenDlg dlg;
        dlg.show();
        dlg.setGeometry(40, 30, 820, 600);
        // Lets the new size reach the splitters, whose height and width are read next.
        QApplication::processEvents();
        // The two sizes add up to the height less the handle. Any other sum would make the
        // splitter rescale both, and the 300 would not hold.
        dlg.m_splitV->setSizes({300, dlg.m_splitV->height() - dlg.m_splitV->handleWidth() - 300});
        dlg.m_splitH->setSizes({200, dlg.m_splitH->width() - dlg.m_splitH->handleWidth() - 200});
        dlg.SaveWindowRect();
    }
    CAlbumOpenDlg dlg;
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.geometry(), QRect(40, 30, 820, 600));
    EXPECT_EQ(dlg.m_splitV->sizes().first(), 300);
    EXPECT_EQ(dlg.m_splitH->sizes().first(), 200);
}

// The commands are triggered through the menu's actions after the menu is hidden, so they must
// work on the album that the click selected.
TEST_F(AlbumOpenDlgTest, TheShelfMenuRenamesAndCopiesTheAlbumClicked)
{
    const QString folder = g_appIni.AlbumDir;
    album(folder, QStringLiteral("一工区"));
    album(folder, QStringLiteral("二工区"));
    CAlbumOpenDlg dlg;
    dlg.resize(800, 600);
    dlg.show();
    QApplication::processEvents();
    ASSERT_EQ(dlg.m_shelf->CurrentItem(), 0);
    QRect second;
    ASSERT_TRUE(dlg.m_shelf->GetItemRect(1, &second));
    // The first album is current until now; the click on the second spine must select it before a
    // command runs.
    dlg.ShowShelfMenu(second.center());
    EXPECT_EQ(currentName(dlg), QStringLiteral("二工区"));
    EXPECT_TRUE(dlg.m_shelfMenu->isVisible());
    dlg.m_shelfMenu->hide();

    CMsgRecorder messages;
    QStringList shown;
    // Two texts for one command: the taken name brings a message and a second box, which shows the
    // rejected name again, as the list in shown proves.
    AnswerInputBoxes({QStringLiteral("一工区"), QStringLiteral("三工区〜終")}, &shown); // the first is taken
    MenuCommand(dlg.m_shelfMenu, CAlbumOpenDlg::ID_RENAME)->trigger();
    EXPECT_EQ(shown, QStringList({QStringLiteral("二工区"), QStringLiteral("一工区")}));
    EXPECT_EQ(messages.LastText(), QStringLiteral("既に同じ名前のアルバムが存在します。"));
    // The wave dash that was typed is stored as the fullwidth tilde, in the header and in the file
    // name alike.
    EXPECT_EQ(currentName(dlg), QStringLiteral("三工区～終"));
    // Renaming touches the album's name and file only; the project name still carries the old one.
    EXPECT_EQ(gridValue(dlg, 4), QStringLiteral("二工区工事"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("三工区～終.vlb")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("二工区.vlb")));

    shown.clear();
    AnswerInputBoxes({QString()}, &shown); // cancelled: nothing made
    MenuCommand(dlg.m_shelfMenu, CAlbumOpenDlg::ID_COPY)->trigger();
    // The proposed name is built from the current album's new name, so the rename has reached the
    // shelf's record.
    EXPECT_EQ(shown, QStringList({QStringLiteral("三工区～終のコピー")}));
    EXPECT_EQ(dlg.m_shelf->GetItemCount(), 2);
    AnswerInputBoxes({QStringLiteral("控え")}, &shown);
    MenuCommand(dlg.m_shelfMenu, CAlbumOpenDlg::ID_COPY)->trigger();
    EXPECT_EQ(dlg.m_shelf->GetItemCount(), 3);
    // The copy becomes the current album.
    EXPECT_EQ(currentName(dlg), QStringLiteral("控え"));
    // Still the one message from the taken name: neither the cancelled nor the finished copy adds
    // another.
    EXPECT_EQ(messages.Count(), 1);
}
