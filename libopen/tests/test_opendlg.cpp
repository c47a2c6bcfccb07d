/*
 * Drives the open dialog, the four-page wizard, the backup dialog and the settings dialog as a
 * user would, and checks the results in the widgets, on disk and in the stored user settings. Most
 * tests build projects with makeProject, store the archive to start from under Default\OpenDlg,
 * and only then call OnInitDialog, which reads it. Modal dialogs block their caller, so the steps
 * inside them are queued with QTimer::singleShot beforehand and find their dialog through
 * activeDialog or activePage. CMsgRecorder collects messages and supplies prepared answers to
 * questions.
 */
#include "categorymaster.h"
#include "databackupdlg.h"
#include "fileimagelist.h"
#include "inputbox.h"
#include "msgrecorder.h"
#include "newproject1dlg.h"
#include "newproject2dlg.h"
#include "newproject3dlg.h"
#include "newproject4dlg.h"
#include "newprojectrequest.h"
#include "openfixture.h"
#include "profilefile.h"
#include "projectlibrary.h"
#include "qzcolorbutton.h"
#include "qzgridctrl.h"
#include "qzpushbutton.h"
#include "qztoolbutton.h"
#include "sandbox.h"
#include "settingdlg.h"
#include "tovikopendlg.h"
#include "wizardwindow.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace {

// Creates a project below g_appIni.PhotoDir and returns its folder with a trailing slash. With a
// folderName the folder is renamed afterwards, so its name differs from the project name kept in
// the information file. Failures are reported with EXPECT, because the ASSERT macros cannot be
// used in a function that returns a value.
QString makeProject(const QString& archive, const QString& name, const QString& folderName = QString())
{
    NewProjectRequest request;
    request.photoDir = g_appIni.PhotoDir;
    request.archiveName = archive;
    request.projectName = name;
    request.itemValues = QStringList(24);
    request.itemValues[0] = QStringLiteral("2024");
    CProjectStore store;
    CMsgRecorder recorder;
    EXPECT_TRUE(CreateNewProject(request, &store)) << recorder.LastText().toStdString();
    QString folder = store.GetFolder(true);
    // The store is closed before the rename, so that it no longer works on a folder that is about
    // to change its name.
    store.Close();
    if (!folder.isEmpty() && !folderName.isEmpty()) {
        const QString renamed = g_appIni.PhotoDir + archive + '/' + folderName + '/';
        EXPECT_TRUE(QDir().rename(folder, renamed));
        folder = renamed;
    }
    return folder;
}

// Saves a picture of the widget for a person to look at.
void saveScreen(QWidget* widget, const QString& name)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/screens/");
    QDir().mkpath(folder);
    widget->grab().save(folder + name + QStringLiteral(".png"));
}

// Gives null when no modal dialog is active or when the active one has another type, so callers
// check the pointer before using it.
template <typename T> T* activeDialog()
{
    return qobject_cast<T*>(QApplication::activeModalWidget());
}

// The page the running wizard window shows.
template <typename T> T* activePage()
{
    CWizardWindow* window = CWizardWindow::Active();
    return window ? qobject_cast<T*>(window->CurrentPage()) : nullptr;
}

} // namespace

class OpenDlgTest : public OpenLibTest
{
};

TEST_F(OpenDlgTest, WindowAndSplitterComeBackAsTheyWereLeft)
{
    {
        // The inner block ends the first dialog's life before the second one starts, so the size
        // can only come back through what SaveWindowRect stored.
        CTovikOpenDlg dlg;
        dlg.OnInitDialog();
        dlg.setGeometry(40, 30, 800, 560);
        dlg.show();
        // Events are processed before the splitter is set, so that the layout for the new 800
        // pixel width is done and does not move the panes afterwards.
        QApplication::processEvents();
        dlg.m_splitter->setSizes({300, 480});
        QApplication::processEvents();
        dlg.SaveWindowRect();
    }
    CTovikOpenDlg dlg;
    dlg.OnInitDialog();
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.width(), 800);
    const QList<int> sizes = dlg.m_splitter->sizes();
    ASSERT_EQ(sizes.size(), 2);
    // Two pixels of tolerance leave room for rounding when the splitter shares out the width.
    EXPECT_NEAR(sizes[0], 300, 2);
    EXPECT_GT(sizes[1], 400); // the information grid keeps its share
}

TEST_F(OpenDlgTest, EveryCommandButtonShowsItsIcon)
{
    CTovikOpenDlg dlg;
    dlg.OnInitDialog();
    for (QZToolButton* button :
         {dlg.m_new, dlg.m_open, dlg.m_delete, dlg.m_backup, dlg.m_settings, dlg.m_close}) {
        EXPECT_FALSE(button->m_hIcon.isNull()) << button->text().toStdString();
        // Drawn, not an empty square.
        const QImage icon = button->m_hIcon.toImage();
        int painted = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                painted += qAlpha(icon.pixel(x, y)) > 0;
        // More than a fifth of the pixels must be at least partly opaque. For a 32 x 32 icon that
        // would be 1024 / 5 = 204, so 205 painted pixels pass.
        EXPECT_GT(painted, icon.width() * icon.height() / 5) << button->text().toStdString();
    }
    // These two buttons carry no icon at all, so a null one is the expected state here.
    for (QZToolButton* button : {dlg.m_add, dlg.m_rename})
        EXPECT_TRUE(button->m_hIcon.isNull());
}

TEST_F(OpenDlgTest, OpensTheChosenProjectFolder)
{
    CMsgRecorder recorder;
    makeProject(QStringLiteral("開く書庫"), QStringLiteral("築堤工事"));
    // The information file says 情報の名前 while the folder is called フォルダの名前, which lets the checks
    // below tell which of the two names the dialog returns.
    const QString other = makeProject(QStringLiteral("開く書庫"), QStringLiteral("情報の名前"),
                                      QStringLiteral("フォルダの名前"));
    // Just the beginning of the archive name is stored. The dialog still selects 開く書庫, since it is
    // the archive that begins with this text.
    g_regUser.SetString(QStringLiteral("Default\\OpenDlg"), QStringLiteral("Folder"), QStringLiteral("開く"));

    CTovikOpenDlg dlg;
    dlg.OnInitDialog();
    dlg.show();
    EXPECT_EQ(dlg.SelectedArchive(), QStringLiteral("開く書庫"));
    ASSERT_EQ(dlg.m_shelf->GetItemCount(), 2);
    // Row 0 is not an item row: the items fill rows 1 to 27, from 発注年度 down to 適用要領基準.
    EXPECT_EQ(dlg.m_grid->Rows(), 28);
    EXPECT_EQ(dlg.m_grid->TextMatrix(1, 0), QStringLiteral("発注年度"));
    EXPECT_EQ(dlg.m_grid->TextMatrix(1, 1), QStringLiteral("2024"));
    EXPECT_EQ(dlg.m_grid->TextMatrix(27, 0), QStringLiteral("適用要領基準"));
    saveScreen(&dlg, QStringLiteral("open"));

    // The folder the user picked is opened, whatever its information file names.
    int otherIndex = -1;
    // The shelf is searched by path, so the test does not depend on the order of the two binders.
    // Item paths have no trailing slash, hence the cleanPath on the folder from makeProject.
    for (int i = 0; i < dlg.m_shelf->GetItemCount(); ++i) {
        FileImageListItem item;
        dlg.m_shelf->GetItem(i, &item);
        if (item.path == QDir::cleanPath(other))
            otherIndex = i;
    }
    ASSERT_GE(otherIndex, 0);
    dlg.m_shelf->SetCurSel(otherIndex, 1);
    dlg.OnOpenProject();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_root, g_appIni.PhotoDir);
    EXPECT_EQ(dlg.m_archive, QStringLiteral("開く書庫"));
    EXPECT_EQ(dlg.m_project, QStringLiteral("フォルダの名前"));
    // Opening stores the full archive name in place of the shortened one set above.
    EXPECT_EQ(g_regUser.GetString(QStringLiteral("Default\\OpenDlg"), QStringLiteral("Folder")),
              QStringLiteral("開く書庫"));
    EXPECT_EQ(recorder.Count(), 0);
}

// A person at the shelf: a click shows the binder's information, a double click or Enter opens it, any
// other key only moves.
TEST_F(OpenDlgTest, TheShelfOpensABinderOnADoubleClickOrEnter)
{
    CMsgRecorder recorder;
    makeProject(QStringLiteral("棚書庫"), QStringLiteral("護岸工事"));
    makeProject(QStringLiteral("棚書庫"), QStringLiteral("舗装工事"));
    g_regUser.SetString(QStringLiteral("Default\\OpenDlg"), QStringLiteral("Folder"),
                        QStringLiteral("棚書庫"));
    struct Case
    {
        const char* what;
        std::function<void(CFileImageList*, QPoint)> act;
        bool opens;
    };
    // Each action runs after a plain click has already selected the second binder, so Left has a
    // binder to move to and still must not open anything.
    const Case cases[] = {
        {"double click",
         [](CFileImageList* shelf, QPoint at) {
             QTest::mouseDClick(shelf->viewport(), Qt::LeftButton, {}, at);
         },
         true},
        {"Enter", [](CFileImageList* shelf, QPoint) { QTest::keyClick(shelf, Qt::Key_Return); }, true},
        {"Left", [](CFileImageList* shelf, QPoint) { QTest::keyClick(shelf, Qt::Key_Left); }, false},
    };
    for (const Case& c : cases) {
        // Every case needs a fresh dialog, because opening a project ends the dialog and sets its
        // result.
        CTovikOpenDlg dlg;
        dlg.OnInitDialog();
        dlg.show();
        CFileImageList* shelf = dlg.m_shelf;
        ASSERT_EQ(shelf->GetItemCount(), 2);
        QRect binder;
        ASSERT_TRUE(shelf->GetItemRect(1, &binder));
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the list widget around it.
        QTest::mouseClick(shelf->viewport(), Qt::LeftButton, {}, binder.center());
        QApplication::processEvents();
        FileImageListItem item;
        shelf->GetItem(1, &item);
        bool shown = false;
        // Any item row may hold the project name; the test asks only that the grid shows the
        // clicked binder, not in which row.
        for (int row = 1; row < dlg.m_grid->Rows(); ++row)
            shown = shown || dlg.m_grid->TextMatrix(row, 1) == item.info.ProjectName;
        EXPECT_TRUE(shown) << c.what;
        c.act(shelf, binder.center());
        // Two rounds of events give an opening that is deferred through the event loop the chance
        // to happen before the result is read.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(dlg.result() == IDOK, c.opens) << c.what;
        if (c.opens)
            EXPECT_EQ(dlg.m_project, QFileInfo(item.path).fileName()) << c.what;
    }
    EXPECT_EQ(recorder.Count(), 0);
}

TEST_F(OpenDlgTest, EntryPointFillsTheTextsOnlyWhenAProjectIsChosen)
{
    const QString folder = makeProject(QStringLiteral("入口書庫"), QStringLiteral("舗装工事"));
    g_regUser.SetString(QStringLiteral("Default\\OpenDlg"), QStringLiteral("Folder"),
                        QStringLiteral("入口書庫"));
    const QString untouched = QStringLiteral("そのまま");
    // The current path stands for the project that is open already. Choosing that project again
    // counts as a cancel, however its path is spelled: chopped(1) drops the trailing slash, and
    // the part /../舗装工事 then leads back to the same folder.
    struct Case
    {
        QString currentPath;
        bool close;
        int result;
    } cases[] = {
        {QString(), false, IDOK},
        {folder, false, IDCANCEL}, // the project open now
        {folder.chopped(1) + QStringLiteral("/../舗装工事"), false,
         IDCANCEL},                  // the same folder spelled otherwise
        {QString(), true, IDCANCEL}, // closed
    };
    for (const Case& c : cases) {
        // The three texts start with a marker value, which shows whether a cancelled call has
        // written to them.
        QString root = untouched, archive = untouched, project = untouched;
        // Queued before the call, because TovikOpenDlg does not return until its dialog ends; the
        // click then runs inside the dialog's own event loop. The captured references stay valid
        // for the same reason.
        QTimer::singleShot(0, [&] {
            auto* dlg = activeDialog<CTovikOpenDlg>();
            ASSERT_NE(dlg, nullptr);
            if (c.close)
                dlg->m_close->click();
            else
                dlg->m_open->click();
        });
        EXPECT_EQ(TovikOpenDlg(root, archive, project, c.currentPath), c.result);
        if (c.result == IDOK) {
            EXPECT_EQ(root, g_appIni.PhotoDir);
            EXPECT_EQ(archive, QStringLiteral("入口書庫"));
            EXPECT_EQ(project, QStringLiteral("舗装工事"));
        } else {
            EXPECT_EQ(root, untouched);
            EXPECT_EQ(archive, untouched);
            EXPECT_EQ(project, untouched);
        }
    }
}

TEST_F(OpenDlgTest, DeletesProjectsToTheTrashThenTheEmptyArchive)
{
    CMsgRecorder recorder;
    const QString open = makeProject(QStringLiteral("削除書庫"), QStringLiteral("開いている工事"));
    const QString other = makeProject(QStringLiteral("削除書庫"), QStringLiteral("消す工事"));
    g_regUser.SetString(QStringLiteral("Default\\OpenDlg"), QStringLiteral("Folder"),
                        QStringLiteral("削除書庫"));
    CTovikOpenDlg dlg;
    dlg.m_currentPath = open;
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.m_shelf->GetItemCount(), 2);
    // Both projects are tried with a yes prepared for the question. The one that is open now is
    // refused with a message and keeps its folder, the other one is deleted.
    for (int i = 0; i < 2; ++i) {
        dlg.m_shelf->SetCurSel(i, 1);
        FileImageListItem item;
        dlg.m_shelf->GetItem(i, &item);
        recorder.Clear();
        // The answer has to be prepared before OnDelete, since the question is asked and answered
        // within that call.
        recorder.Answer(IDYES);
        dlg.OnDelete();
        if (item.path == QDir::cleanPath(open)) {
            EXPECT_EQ(recorder.LastText(), QStringLiteral("現在開いているため削除できません"));
            EXPECT_TRUE(QFileInfo::exists(open));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(open));
    ASSERT_EQ(dlg.m_shelf->GetItemCount(), 1);

    // Without a project open, the last project goes, then the archive itself.
    dlg.m_currentPath.clear();
    dlg.m_shelf->SetCurSel(0, 1);
    recorder.Answer(IDYES);
    dlg.OnDelete();
    EXPECT_EQ(dlg.m_shelf->GetItemCount(), 0);
    EXPECT_EQ(dlg.m_grid->Rows(), 1);
    // Deleting the last project leaves the archive itself in place and selected. With an empty
    // shelf the next OnDelete is aimed at the archive.
    EXPECT_EQ(dlg.SelectedArchive(), QStringLiteral("削除書庫"));
    recorder.Clear();
    // No comes first, to show that the question alone deletes nothing; the same call answered with
    // yes then removes the folder.
    recorder.Answer(IDNO);
    dlg.OnDelete();
    EXPECT_EQ(recorder.LastText(), QStringLiteral("選択の書庫[削除書庫]を削除してもよろしいですか？"));
    EXPECT_TRUE(QFileInfo::exists(g_appIni.PhotoDir + QStringLiteral("削除書庫")));
    recorder.Answer(IDYES);
    dlg.OnDelete();
    EXPECT_FALSE(QFileInfo::exists(g_appIni.PhotoDir + QStringLiteral("削除書庫")));
    EXPECT_NE(dlg.SelectedArchive(), QStringLiteral("削除書庫"));
}

TEST_F(OpenDlgTest, EmptyArchiveHasNothingToOpen)
{
    CMsgRecorder recorder;
    QDir().mkpath(g_appIni.PhotoDir + QStringLiteral("空の書庫"));
    g_regUser.SetString(QStringLiteral("Default\\OpenDlg"), QStringLiteral("Folder"),
                        QStringLiteral("空の書庫"));
    CTovikOpenDlg dlg;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.SelectedArchive(), QStringLiteral("空の書庫"));
    EXPECT_EQ(dlg.m_shelf->GetItemCount(), 0);
    // With no project to describe, row 0 is all that is left in the grid.
    EXPECT_EQ(dlg.m_grid->Rows(), 1);
    // The call must end in a message instead of a result, as there is no selected binder whose
    // path it could return.
    dlg.OnOpenProject();
    EXPECT_EQ(recorder.LastText(), QStringLiteral("開く工事写真ファイルが存在しません。"));
    EXPECT_EQ(recorder.LastCaption(), QStringLiteral("工事写真ファイル"));
    QDir(g_appIni.PhotoDir + QStringLiteral("空の書庫")).removeRecursively();
}

TEST_F(OpenDlgTest, ArchivesAndProjectsAreListedByNameAndTheExactArchiveIsChosen)
{
    CMsgRecorder recorder;
    const QString savedPhotoDir = g_appIni.PhotoDir;
    // The global photo folder is replaced by an empty one, so that the listing holds exactly the
    // names made here. It is put back at the end of the test.
    g_appIni.PhotoDir = TestSandbox::NewFolder(QStringLiteral("sorted")) + '/';
    const QStringList made = {QStringLiteral("2024年度"), QStringLiteral("b書庫"), QStringLiteral("10工区"),
                              QStringLiteral("2024"),     QStringLiteral("A書庫"), QStringLiteral("2工区"),
                              QStringLiteral("2023")};
    for (const QString& name : made)
        QDir().mkpath(g_appIni.PhotoDir + name);
    for (const QString& name :
         {QStringLiteral("第10工区"), QStringLiteral("第2工区"), QStringLiteral("第1工区")})
        makeProject(QStringLiteral("2024"), name);
    // Runs of digits compare as numbers: 2工区 comes before 10工区, and both before 2023. A plain text
    // comparison would put 10工区 first. A name also comes before longer ones that begin with it, as
    // 2024 before 2024年度.
    const QStringList sorted = {QStringLiteral("2工区"), QStringLiteral("10工区"),   QStringLiteral("2023"),
                                QStringLiteral("2024"),  QStringLiteral("2024年度"), QStringLiteral("A書庫"),
                                QStringLiteral("b書庫")};
    EXPECT_EQ(ProjectLibrary::ListFolders(g_appIni.PhotoDir), sorted);

    // The expected row is the first name that begins with the wanted text, ignoring case. So 2024
    // gives row 3, 2024年 skips that row and gives 4, a書庫 finds A書庫 in row 5, and 20 stops at 2023
    // in row 2. Without a match the result is -1.
    const struct
    {
        const char* wanted;
        int row;
    } cases[] = {{"2024", 3}, {"2024年度", 4}, {"2024年", 4}, {"a書庫", 5}, {"20", 2}, {"無い", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(ProjectLibrary::FindPrefix(sorted, QString::fromUtf8(c.wanted)), c.row) << c.wanted;

    // The open dialog shows the archive it was left on, not one that merely begins with its name.
    g_regUser.SetString(QStringLiteral("Default\\OpenDlg"), QStringLiteral("Folder"), QStringLiteral("2024"));
    CTovikOpenDlg dlg;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.SelectedArchive(), QStringLiteral("2024"));
    QStringList shown;
    for (int i = 0; i < dlg.m_archives->count(); ++i)
        shown << dlg.m_archives->item(i)->text();
    EXPECT_EQ(shown, sorted);
    QStringList projects;
    for (int i = 0; i < dlg.m_shelf->GetItemCount(); ++i) {
        FileImageListItem item;
        dlg.m_shelf->GetItem(i, &item);
        projects << QFileInfo(item.path).fileName();
    }
    // The projects were made in the order 10, 2, 1, so this order comes from the shelf's numeric
    // sorting and not from the time of creation.
    EXPECT_EQ(projects, (QStringList{QStringLiteral("第1工区"), QStringLiteral("第2工区"),
                                     QStringLiteral("第10工区")}));
    g_appIni.PhotoDir = savedPhotoDir;
}

TEST(ProjectLibraryRows, DatesShowInTheFormTheInformationDialogsGiveThem)
{
    _TOVIKINFO info;
    info.StartDate.wYear = 2026;
    info.StartDate.wMonth = 10;
    info.StartDate.wDay = 1;
    // The end date gets no day, and its row then shows just the year and month, 2027-03, without a
    // made-up day.
    info.EndDate.wYear = 2027;
    info.EndDate.wMonth = 3;
    QMap<QString, QString> rows;
    for (const auto& [name, value] : ProjectLibrary::InfoRows(info))
        rows.insert(name, value);
    EXPECT_EQ(rows.value(QStringLiteral("工期開始日")), QStringLiteral("2026-10-01"));
    EXPECT_EQ(rows.value(QStringLiteral("工期終了日")), QStringLiteral("2027-03"));
}

TEST_F(OpenDlgTest, WizardCreatesAndReturnsTheNewProject)
{
    CMsgRecorder recorder;
    // Removes a ShasinKbn.ini that may lie in the writable data folder, so that an earlier copy
    // there does not take part in this run.
    QFile::remove(AppPaths::WritableDataFile(QStringLiteral("ShasinKbn.ini")));
    QString root, archive, project;
    bool reachedLastPage = false;
    QPoint windowPos;
    // The steps are nested, one lambda for each window or page. Each queues its successor before
    // it clicks, since the click can stay inside the next page's event loop until the wizard ends.
    // The inner lambdas use page1 and other locals of the outer ones by reference, so they have to
    // run while those outer clicks are still in progress.
    QTimer::singleShot(0, [&] {
        auto* open = activeDialog<CTovikOpenDlg>();
        ASSERT_NE(open, nullptr);
        QTimer::singleShot(0, [&] {
            auto* page1 = activePage<CNewProject1Dlg>();
            ASSERT_NE(page1, nullptr);
            // The position on page one is kept, so that the later pages can prove that the window
            // has neither moved nor been replaced.
            windowPos = page1->Window()->pos();
            // The spaces around the name are meant to disappear: the call returns 新しい護岸工事, and the
            // folder is called the same.
            page1->m_projectEdit->setText(QStringLiteral("  新しい護岸工事 "));
            page1->m_archiveEdit->setText(QStringLiteral("新規書庫"));
            saveScreen(page1, QStringLiteral("wizard1"));
            QTimer::singleShot(0, [&] {
                auto* page2 = activePage<CNewProject2Dlg>();
                ASSERT_NE(page2, nullptr);
                // One window whose page changes, in the same place.
                EXPECT_EQ(page2->Window(), page1->Window());
                EXPECT_EQ(page2->window(), page1->Window());
                EXPECT_EQ(page2->Window()->pos(), windowPos);
                EXPECT_FALSE(page1->isVisible());
                EXPECT_TRUE(page2->isVisible());
                EXPECT_EQ(page2->m_grid->TextMatrix(1, 1), QStringLiteral("発注年度"));
                // No project row takes a photo row's default.
                EXPECT_EQ(page2->m_grid->TextMatrix(7, 1), QStringLiteral("発注者-大分類"));
                EXPECT_EQ(page2->m_grid->TextMatrix(7, 2), QString());
                // Typing into the filled year replaces it; Enter opens the next row's editor.
                page2->m_grid->Select(1, 2);
                QTest::keyClick(page2->m_grid, Qt::Key_Return);
                ASSERT_NE(page2->m_grid->EditWindow(), nullptr);
                QTest::keyClicks(page2->m_grid->EditWindow(), QStringLiteral("2025"));
                QTest::keyClick(page2->m_grid->EditWindow(), Qt::Key_Return);
                EXPECT_EQ(page2->m_grid->TextMatrix(1, 2), QStringLiteral("2025"));
                // Enter has stored the year and moved on, so this editor already belongs to row 2.
                // The text typed next is therefore the project number, R6-123, without another
                // Select.
                ASSERT_NE(page2->m_grid->EditWindow(), nullptr);
                QTest::keyClicks(page2->m_grid->EditWindow(), QStringLiteral("R6-123"));
                QTest::keyClick(page2->m_grid->EditWindow(), Qt::Key_Return);
                page2->m_grid->SetTextMatrix(5, 2, QStringLiteral("2024-04-01"));
                EXPECT_EQ(page2->m_grid->TextMatrix(13, 1), QStringLiteral("工事実績システム登録番号"));
                page2->m_grid->SetTextMatrix(13, 2, QStringLiteral("1234567890"));
                saveScreen(page2, QStringLiteral("wizard2"));
                QTimer::singleShot(0, [&] {
                    auto* page3 = activePage<CNewProject3Dlg>();
                    ASSERT_NE(page3, nullptr);
                    ASSERT_GT(page3->m_classTree->topLevelItemCount(), 1);
                    page3->m_classTree->setCurrentItem(page3->m_classTree->topLevelItem(1));
                    // This root is a tree item and hides the QString root of the outer function.
                    // Its first child is a division, and the folders checked at the end come from
                    // below it.
                    QTreeWidgetItem* root = page3->m_workTree->topLevelItem(0);
                    ASSERT_GT(root->childCount(), 0);
                    page3->m_workTree->setCurrentItem(root->child(0));
                    saveScreen(page3, QStringLiteral("wizard3"));
                    QTimer::singleShot(0, [&] {
                        auto* page4 = activePage<CNewProject4Dlg>();
                        ASSERT_NE(page4, nullptr);
                        EXPECT_EQ(page4->window(), page1->Window());
                        EXPECT_EQ(page4->Window()->pos(), windowPos);
                        EXPECT_EQ(page4->Window()->windowTitle(), QStringLiteral("新規ファイル作成(4/4)"));
                        ASSERT_GT(page4->m_masterTree->topLevelItemCount(), 1);
                        page4->m_masterTree->setCurrentItem(page4->m_masterTree->topLevelItem(1));
                        EXPECT_GT(page4->m_categories->count(), 0);
                        saveScreen(page4, QStringLiteral("wizard4"));
                        // Set before the last click, which ends the wizard. The check after the
                        // call then tells a complete run from one that stopped on an earlier page.
                        reachedLastPage = true;
                        page4->m_next->click();
                    });
                    page3->m_next->click();
                });
                page2->m_next->click();
            });
            page1->m_next->click();
        });
        open->m_new->click();
    });
    ASSERT_EQ(TovikOpenDlg(root, archive, project, QString()), IDOK);
    EXPECT_TRUE(reachedLastPage);
    EXPECT_EQ(recorder.Count(), 0) << recorder.LastText().toStdString();
    EXPECT_EQ(root, g_appIni.PhotoDir);
    EXPECT_EQ(archive, QStringLiteral("新規書庫"));
    EXPECT_EQ(project, QStringLiteral("新しい護岸工事"));
    const QString folder = root + archive + '/' + project + '/';
    // A second store reads the project from disk, so these checks cover what was really written
    // and not what the pages still hold in memory.
    CProjectStore store;
    ASSERT_TRUE(store.Open(folder, true, false));
    EXPECT_EQ(store.m_info.ProjectNo, QStringLiteral("R6-123"));
    EXPECT_EQ(store.m_info.RegistrationNo, QStringLiteral("1234567890"));
    EXPECT_EQ(store.m_info.OrderYear, 2025);
    EXPECT_EQ(store.m_info.ClientClass1, QString());
    EXPECT_EQ(store.m_info.StartDate.wMonth, 4);
    QStringList names, tabs;
    EXPECT_GT(store.ReadCategories(names, tabs), 0);
    QStringList master, masterTabs;
    // The second entry of the master tree, index 1, corresponds to master number 2 here, as the
    // loader's numbers start one higher than the tree's rows.
    LoadPhotoCategories(2, master, masterTabs);
    EXPECT_EQ(names, master);
    // Folders from the chosen work-type division.
    EXPECT_FALSE(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(OpenDlgTest, PageOneRefusesNamesInItsOrder)
{
    // This project exists for the duplicate case further down; the other cases fail or pass on the
    // names alone.
    makeProject(QStringLiteral("既存書庫"), QStringLiteral("既存工事"));
    CTovikOpenDlg open;
    CNewProject1Dlg page(&open, QString());
    page.show();
    // The rows follow the order of the checks: the archive name is tested for empty, reserved and
    // forbidden characters, then the project name likewise, then its length, and at last whether
    // the project exists. A name of blanks counts as empty. The long name has 100 x 3 = 300 bytes
    // in UTF-8, too many for a folder name. An empty message marks the accepted entry.
    const struct
    {
        const char* archive;
        QString project;
        const char* message;
    } cases[] = {
        {" ", QStringLiteral("工事"), "書庫名を入力して下さい。"},
        {"ごみ箱", QStringLiteral("工事"), "この書庫名は使用できません。"},
        {"a.b", QStringLiteral("工事"), "書庫名には以下の文字は使用できません。\n\\ / : . , ; ? \" < > | '"},
        {"書庫", QStringLiteral("  "), "工事名を入力して下さい。"},
        {"書庫", QStringLiteral("ごみ箱"), "この工事名は使用できません。"},
        {"書庫", QStringLiteral("a/b"), "工事名には以下の文字は使用できません。\n\\ / : . , ; ? \" < > | '"},
        {"書庫", QString(100, QChar(0x5DE5)), "工事名が長すぎるため、フォルダ名として使用できません。"},
        {"既存書庫", QStringLiteral("既存工事"), "既に同一の工事写真ファイルが存在します。"},
        {"書庫", QStringLiteral("O'Brien 工事"), ""},
    };
    for (const auto& c : cases) {
        // A new recorder for each case keeps the last text empty when the entries are accepted, so
        // an old message cannot be mistaken for a new one.
        CMsgRecorder recorder;
        page.m_archiveEdit->setText(QString::fromUtf8(c.archive));
        page.m_projectEdit->setText(c.project);
        EXPECT_EQ(page.CheckEntries(), *c.message == 0) << c.message;
        EXPECT_EQ(recorder.LastText(), QString::fromUtf8(c.message));
        if (*c.message)
            EXPECT_EQ(recorder.LastCaption(), QStringLiteral("写真管理ファイル作成"));
    }
}

TEST_F(OpenDlgTest, PageOneTakesTheSpineColourPickedWithTheMouse)
{
    CTovikOpenDlg open;
    CNewProject1Dlg page(&open, QString());
    page.show();
    QZColorButton* button = page.m_colorButton;
    const QPoint inside(button->width() / 2, button->height() / 2);
    bool answered = false;
    QTimer answer;
    // The colour dialog is modal and may open inside the mouse event itself, so a repeating timer
    // looks for it every 5 ms and answers as soon as it is the active window.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
            dialog->setCurrentColor(QColor(0x20, 0x80, 0x40));
            dialog->accept();
            answered = true;
        }
    });
    answer.start(5);
    // Press and release are sent as separate events. The buttons argument describes the state
    // after the event, so the left button is still held in the press and no longer in the release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(inside), QPointF(button->mapToGlobal(inside)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    }
    // Covers a dialog that opens only after the events have returned, and gives up after about one
    // second, 200 x 5 ms, instead of waiting forever.
    for (int i = 0; i < 200 && !answered; ++i)
        QTest::qWait(5);
    QApplication::processEvents();
    ASSERT_TRUE(answered);
    // The colour is stored with blue in the high byte and red in the low one. Red 0x20, green 0x80
    // and blue 0x40 therefore give 0x408020, and the swatch must still show the colour in its
    // usual order.
    EXPECT_EQ(page.m_spineColor, 0x408020u);
    EXPECT_EQ(page.m_swatch->palette().color(QPalette::Window), QColor(0x20, 0x80, 0x40));
}

TEST_F(OpenDlgTest, PageTwoRefusesABadDateOnceAndKeepsIt)
{
    CMsgRecorder recorder;
    CNewProject2Dlg page(nullptr, nullptr);
    page.show();
    QApplication::processEvents();
    page.m_grid->Select(CNewProject2Dlg::kStartDateRow, CNewProject2Dlg::kValueCol);
    page.m_grid->EditCell();
    ASSERT_NE(page.m_grid->EditWindow(), nullptr);
    page.m_grid->EditWindow()->setText(QStringLiteral("2024/13/45"));

    // The editor loses the focus to 次へ, then 次へ itself checks again.
    bool pageThreeRan = false;
    // Should the page accept the date after all, page three would open and wait for a user. This
    // closes it again and records that it ran.
    QTimer::singleShot(0, [&] {
        if (auto* next = activePage<CNewProject3Dlg>()) {
            pageThreeRan = true;
            next->done(IDCANCEL);
        }
    });
    // The first check shows the message and keeps the editor open; the click below checks the same
    // text again and must add no second message.
    EXPECT_FALSE(page.m_grid->CommitEdit());
    page.m_next->click();
    EXPECT_FALSE(pageThreeRan);
    EXPECT_EQ(recorder.Count(), 1);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("正しい日付を入力して下さい。"));
    ASSERT_NE(page.m_grid->EditWindow(), nullptr);
    EXPECT_EQ(page.m_grid->EditWindow()->text(), QStringLiteral("2024/13/45"));

    // Once corrected, the value is taken.
    page.m_grid->EditWindow()->setText(QStringLiteral("2024/4/1"));
    // The open editor is committed as part of the check, so the corrected text reaches the cell
    // and is stored there as 2024-04-01.
    EXPECT_TRUE(page.CheckDates());
    EXPECT_EQ(page.m_grid->TextMatrix(CNewProject2Dlg::kStartDateRow, CNewProject2Dlg::kValueCol),
              QStringLiteral("2024-04-01"));
    EXPECT_EQ(recorder.Count(), 1);
}

TEST_F(OpenDlgTest, PageTwoSaysABadDateOnceOnEnterAndCancelsWithItStillTyped)
{
    CMsgRecorder recorder;
    CNewProject2Dlg page(nullptr, nullptr);
    // The start value -1 differs from every possible count, so a run that never got as far as
    // pressing Enter fails the check on it.
    int messagesAfterEnter = -1;
    bool editorKept = false;
    QTimer::singleShot(0, [&] {
        QWidget* window = page.window();
        // The window is made active, since moving the focus between the editor and the buttons is
        // part of what is tested here.
        window->activateWindow();
        QApplication::setActiveWindow(window);
        page.m_grid->Select(CNewProject2Dlg::kStartDateRow, CNewProject2Dlg::kValueCol);
        page.m_grid->EditCell();
        QLineEdit* editor = page.m_grid->EditWindow();
        if (!editor)
            return;
        editor->setText(QStringLiteral("2026/13/45"));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        messagesAfterEnter = recorder.Count();
        editorKept =
            page.m_grid->EditWindow() && page.m_grid->EditWindow()->text() == QStringLiteral("2026/13/45");
        // A bad text is still in the cell: one click on キャンセル ends the wizard without a word.
        page.m_grid->EditWindow()->setText(QStringLiteral("2026/14/45"));
        QTest::mouseClick(page.m_cancel, Qt::LeftButton);
    });
    // DoModal runs the event loop in which the queued steps happen, and returns once the cancel
    // button has ended the page.
    EXPECT_EQ(page.DoModal(), IDCANCEL);
    EXPECT_EQ(messagesAfterEnter, 1);
    EXPECT_TRUE(editorKept);
    EXPECT_EQ(recorder.Count(), 1);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("正しい日付を入力して下さい。"));
}

TEST_F(OpenDlgTest, PageTwoNormalisesAndLimitsValues)
{
    QList<NewProjectItem> items;
    ASSERT_TRUE(CNewProject2Dlg::ReadItems(&items));
    // The request carries 24 item values, so the item list must be at least as long.
    ASSERT_GE(items.size(), 24);
    EXPECT_EQ(items.at(3).name, QStringLiteral("工事箇所"));
    NewProjectItem wide;
    wide.name = QStringLiteral("工事箇所");
    wide.expressionCode = QStringLiteral("Z");
    wide.length = 10;
    NewProjectItem figures;
    figures.name = QStringLiteral("発注者コード");
    figures.expressionCode = QStringLiteral("9");
    figures.length = 8;
    // The row decides whether a value is a date: rows 5 and 6 are treated as dates although the
    // item passed with them allows only 8 characters, and 2024-04-01 has 10. The items are held by
    // reference, so they must stay alive as long as the table.
    const struct
    {
        int row;
        const NewProjectItem& item;
        QString typed;
        QString stored;
        QString message;
    } cases[] = {
        {5, figures, QStringLiteral("2024/4/1"), QStringLiteral("2024-04-01"), QString()},
        {6, figures, QString(), QString(), QString()},
        {6, figures, QStringLiteral("2024/13/1"), QString(), QStringLiteral("正しい日付を入力して下さい。")},
        {4, wide, QString(10, QChar(0x5DE5)), QString(10, QChar(0x5DE5)), QString()},
        {4, wide, QString(10, QChar(0x5DE5)) + 'a', QString(),
         QStringLiteral("[工事箇所]は10文字以内で入力して下さい。")},
        {10, figures, QStringLiteral("２１３０４０００"), QStringLiteral("21304000"), QString()},
        {10, figures, QStringLiteral("213040001"), QString(),
         QStringLiteral("[発注者コード]は8文字以内で入力して下さい。")},
    };
    for (const auto& c : cases) {
        // ValidateValue changes the text in place and returns an empty message on success. After a
        // refusal the text is not checked, as only the message matters then.
        QString text = c.typed;
        EXPECT_EQ(CNewProject2Dlg::ValidateValue(c.row, c.item, &text), c.message) << c.typed.toStdString();
        if (c.message.isEmpty())
            EXPECT_EQ(text, c.stored) << c.typed.toStdString();
    }
}

TEST_F(OpenDlgTest, BackupDialogOffersWhatTheOpenDialogHasChosen)
{
    CMsgRecorder recorder;
    makeProject(QStringLiteral("控え書庫"), QStringLiteral("控える工事"));
    g_regUser.SetString(QStringLiteral("Default\\OpenDlg"), QStringLiteral("Folder"),
                        QStringLiteral("控え書庫"));
    CTovikOpenDlg open;
    open.OnInitDialog();

    // The dialog takes the archive and project names from the open dialog it is given, so that one
    // must be initialised first.
    CDataBackupDlg withProject(&open);
    withProject.m_bNoProjectOpen = 0;
    withProject.OnInitDialog();
    withProject.show();
    EXPECT_TRUE(withProject.m_all->isChecked());
    // With a project open the restore option stays hidden; further down the flag is 1 and the
    // option appears.
    EXPECT_FALSE(withProject.m_restore->isVisible());
    EXPECT_EQ(withProject.m_projectName->text(), QStringLiteral("控える工事"));
    EXPECT_EQ(withProject.m_archiveName->text(), QStringLiteral("控え書庫"));
    saveScreen(&withProject, QStringLiteral("backup"));

    const QString target = TestSandbox::NewFolder(QStringLiteral("target"));
    // Takes the place of the folder chooser, so that OnRun gets its target without a window that
    // waits for a user.
    withProject.m_chooseFolder = [&](const QString&, const QString& title) {
        EXPECT_EQ(title, QStringLiteral("バックアップ先フォルダを選択して下さい。"));
        return target;
    };
    withProject.m_project->setChecked(true);
    ASSERT_TRUE(withProject.OnRun());
    EXPECT_EQ(withProject.result(), IDOK);
    EXPECT_TRUE(QFileInfo::exists(target +
                                  QStringLiteral("工事写真BKUP/写真管理/控え書庫/控える工事/TovikInfo.ini")));
    // The chosen folder is remembered in its cleaned form, without the trailing slash that the
    // target has.
    EXPECT_EQ(g_regUser.GetString(QStringLiteral("Default\\DataBackup"), QStringLiteral("BackupDir")),
              QDir::cleanPath(target));

    CDataBackupDlg restore(&open);
    restore.m_bNoProjectOpen = 1;
    restore.OnInitDialog();
    restore.show();
    EXPECT_TRUE(restore.m_restore->isVisible());
    restore.m_restore->click();
    EXPECT_EQ(restore.m_run->text(), QStringLiteral("データ戻し(&R)"));
    // For a restore the archive's folder inside the backup is chosen, one level above the project
    // that was saved.
    restore.m_chooseFolder = [&](const QString&, const QString&) {
        return target + QStringLiteral("工事写真BKUP/写真管理/控え書庫");
    };
    // The restore asks before it goes on, so the yes has to be ready before OnRun.
    recorder.Answer(IDYES);
    ASSERT_TRUE(restore.OnRun());
    // The result differs from IDOK, which lets the caller tell a restore from a finished backup.
    EXPECT_EQ(restore.result(), CDataBackupDlg::IDC_RESTORE);

    // Esc and the close box cancel, whichever option is chosen.
    for (bool closeBox : {false, true}) {
        CDataBackupDlg cancelled(&open);
        cancelled.m_bNoProjectOpen = 1;
        cancelled.show();
        cancelled.m_restore->click();
        bool chooserShown = false;
        cancelled.m_chooseFolder = [&](const QString&, const QString&) {
            chooserShown = true;
            return QString();
        };
        if (closeBox)
            cancelled.close();
        else
            QTest::keyClick(&cancelled, Qt::Key_Escape);
        EXPECT_FALSE(cancelled.isVisible());
        EXPECT_EQ(cancelled.result(), IDCANCEL);
        EXPECT_FALSE(chooserShown);
    }
}

TEST_F(OpenDlgTest, DialogsRenderForALook)
{
    // The dialog works on a copy, so nothing it writes through the pointer reaches the global
    // settings. The copy is declared first and thus outlives the dialog.
    _ZORPINI record = g_appIni;
    CSettingDlg settings;
    settings.m_pSettings = &record;
    settings.m_bShowAlbumText = 1;
    settings.OnInitDialog();
    settings.show();
    saveScreen(&settings, QStringLiteral("settings"));
    EXPECT_GT(settings.width(), 300);
}

TEST_F(OpenDlgTest, AddsAndRenamesArchives)
{
    CMsgRecorder recorder;
    makeProject(QStringLiteral("元の書庫"), QStringLiteral("橋梁工事"));
    g_regUser.SetString(QStringLiteral("Default\\OpenDlg"), QStringLiteral("Folder"),
                        QStringLiteral("元の書庫"));
    CTovikOpenDlg dlg;
    dlg.OnInitDialog();
    // Answers the input boxes in turn; each refused answer brings a new box.
    QStringList answers;
    // Handles one box and queues itself again before accept, because a refused answer brings up
    // the next box without returning here. The chain ends when no input box is active or the
    // answers are used up.
    std::function<void()> answer = [&] {
        auto* box = activeDialog<CInputBox>();
        if (!box || answers.isEmpty())
            return;
        box->Edit()->setText(answers.takeFirst());
        QTimer::singleShot(0, answer);
        box->accept();
    };

    // The first name exists already and the second holds a forbidden character, which gives the
    // two messages expected below. The third is accepted and loses its surrounding spaces.
    answers = {QStringLiteral("元の書庫"), QStringLiteral("a|b"), QStringLiteral(" 追加書庫 ")};
    QTimer::singleShot(0, answer);
    dlg.OnAddArchive();
    ASSERT_EQ(recorder.Count(), 2);
    EXPECT_EQ(recorder.Messages().at(0).text, QStringLiteral("この書庫名は既に存在します。"));
    EXPECT_EQ(recorder.Messages().at(1).caption, QStringLiteral("書庫作成"));
    EXPECT_TRUE(QFileInfo(g_appIni.PhotoDir + QStringLiteral("追加書庫")).isDir());
    EXPECT_EQ(dlg.SelectedArchive(), QStringLiteral("追加書庫"));
    EXPECT_EQ(dlg.m_shelf->GetItemCount(), 0);

    // Renaming the archive of the project open now is refused; otherwise the folder takes the new name.
    const QString openProject = g_appIni.PhotoDir + QStringLiteral("元の書庫/橋梁工事");
    dlg.m_archives->setCurrentRow(
        dlg.m_archives->row(dlg.m_archives->findItems(QStringLiteral("元の書庫"), Qt::MatchExactly).first()));
    dlg.m_currentPath = openProject;
    recorder.Clear();
    answers = {QStringLiteral("改名書庫")};
    QTimer::singleShot(0, answer);
    dlg.OnRenameArchive();
    EXPECT_EQ(recorder.LastText(), QStringLiteral("現在開いているため変更できません"));
    EXPECT_TRUE(QFileInfo(openProject).isDir());

    dlg.m_currentPath.clear();
    // The answer list is set anew, so the second attempt does not depend on how much of it the
    // refused one has used.
    answers = {QStringLiteral("改名書庫")};
    QTimer::singleShot(0, answer);
    dlg.OnRenameArchive();
    // The project inside moves along with the renamed archive, and its information file is found
    // under the new path.
    EXPECT_TRUE(QFileInfo(g_appIni.PhotoDir + QStringLiteral("改名書庫/橋梁工事/TovikInfo.ini")).isFile());
    EXPECT_FALSE(QFileInfo::exists(g_appIni.PhotoDir + QStringLiteral("元の書庫")));
    EXPECT_EQ(dlg.SelectedArchive(), QStringLiteral("改名書庫"));
    EXPECT_EQ(dlg.m_shelf->GetItemCount(), 1);
}
