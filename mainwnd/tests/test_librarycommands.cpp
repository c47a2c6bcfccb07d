// The main window's library dialogs on a real project: search and its result tab, the jump to a result's
// folder, moving photos between the project and the unsorted area, the category set and the work-type
// master.

#include "apppaths.h"
#include "categoryeditdlg.h"
#include "commandids.h"
#include "database.h"
#include "datetime.h"
#include "frametest.h"
#include "imagefileinfo.h"
#include "leftframe.h"
#include "mainframe.h"
#include "mainwndfixture.h"
#include "msgrecorder.h"
#include "photolibtree.h"
#include "photomovedlg.h"
#include "photosearchdlg.h"
#include "qzoptionbutton.h"
#include "qztabctrl.h"
#include "rightframe.h"
#include "settings.h"
#include "worktypeeditor.h"
#include "worktypemasterdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each test opens a project with three photos and drives the frame through command ids, as a menu
// would. The tests lean on the order given in SetUp: m_rows[0] and m_rows[1] lie in 工区1/,
// m_rows[2] in 工区2/, and the titles of m_rows[0] and m_rows[2] hold 配筋.
class LibraryCommandsTest : public FrameTest
{
protected:
    void SetUp() override
    {
        // Search fills in the title alone, so conditions stored under this key by an earlier run
        // could narrow its results. The key goes before the frame opens.
        g_regUser.DeleteKey(CPhotoSearchDlg::kKey);
        // A fatal assertion inside OpenFrame would return from that helper alone; the macro makes
        // SetUp stop as well, and the test body is then not run.
        ASSERT_NO_FATAL_FAILURE(
            OpenFrame(QStringLiteral("検索コマンド工事"), {{"工区1/", "配筋 一", "", 120, 80},
                                                           {"工区1/", "型枠", "", 120, 80},
                                                           {"工区2/", "配筋 二", "", 120, 80}}));
    }

    // Runs the search command and fills in its dialog from the callback. The title is matched in
    // part, so 配筋 finds both 配筋 一 and 配筋 二. True means the search was carried out, not that it
    // found something: 鉄骨 gives true with no results.
    bool Search(const QString& title)
    {
        return RunWithDialog<CPhotoSearchDlg>(ID_PHOTO_SEARCH, [&](CPhotoSearchDlg* dlg) {
            dlg->m_combos[PhotoSearchConditions::Title]->setEditText(title);
            dlg->m_partial[PhotoSearchConditions::Title]->SetCheck(1);
            // The dialog is ended on both branches, so a refused search comes back as a cancelled
            // dialog instead of one left open.
            if (dlg->OnSearch())
                dlg->done(IDOK);
            else
                dlg->done(IDCANCEL);
        });
    }
};

} // namespace

TEST_F(LibraryCommandsTest, SearchResultsCarryFullPathsAndPhotoCommandsWorkOnThem)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    EXPECT_EQ(m_frame->m_pLeftFrame->m_wndTab->count(), 2);
    CMsgRecorder recorder;
    // Nothing found: no tab, no results.
    ASSERT_TRUE(Search(QStringLiteral("鉄骨")));
    EXPECT_EQ(m_frame->m_pLeftFrame->m_wndTab->count(), 2);
    EXPECT_TRUE(m_frame->m_SearchResults.isEmpty());

    ASSERT_TRUE(Search(QStringLiteral("配筋")));
    EXPECT_EQ(m_frame->m_pLeftFrame->m_wndTab->count(), 3);
    // Tabs count from 0, so 2 is the result tab that the search added and made current.
    EXPECT_EQ(m_frame->GetCurTab(), 2);
    // The third tab does not push the first out of the pane: all three show their names whole.
    QApplication::processEvents();
    const QZTabCtrl* tabs = m_frame->m_pLeftFrame->m_wndTab;
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << i;
        // A tab too narrow for its name would show a shortened text here, even with its rectangle
        // inside the pane.
        EXPECT_EQ(tabs->DisplayedText(i), tabs->tabText(i));
    }
    ASSERT_EQ(List().GetItemCount(), 2);
    QStringList paths;
    for (const QZImageListItem& item : List().Items()) {
        paths << item.path;
        EXPECT_TRUE(QFileInfo::exists(item.path)) << item.path.toStdString();
        // userValue is the row of the result's record in Photos(). It has to be checked with a
        // fatal assertion, because the next line uses it as an index.
        ASSERT_GE(item.userValue, 0);
        EXPECT_TRUE(item.path.endsWith(m_store.Photos().at(item.userValue).FileName));
    }
    // The order of the results is left open, so the paths are sorted before they are compared.
    // Later steps count on it: paths.at(0) is then the photo in 工区1/ and paths.at(1) the one in
    // 工区2/.
    paths.sort();
    EXPECT_EQ(paths,
              (QStringList{m_project + QStringLiteral("工区1/") + m_store.Photos().at(m_rows[0]).FileName,
                           m_project + QStringLiteral("工区2/") + m_store.Photos().at(m_rows[2]).FileName}));

    // Record commands reach the records of the results.
    List().SelectAll(1, 0);
    // With records in the order of SetUp, the list positions are 0 and 1 but the records are rows
    // 0 and 2. A command that took positions for rows would mark row 1 and miss row 2, which the
    // three checks below would show.
    m_frame->OnCommand(ID_PHOTO_SUBMIT);
    EXPECT_NE(m_store.Photos().at(m_rows[0]).Submit, 0);
    EXPECT_NE(m_store.Photos().at(m_rows[2]).Submit, 0);
    EXPECT_EQ(m_store.Photos().at(m_rows[1]).Submit, 0);

    // Deleting a result takes it off the list and the results.
    const int second = List().FindItem(paths.at(1));
    // The submit step left both results selected. Without clearing that first, the delete would
    // take the photo in 工区1/ too, and the jump below needs it.
    List().SelectAll(0, 0);
    List().SetCurSel(second, 1);
    // The answer must be waiting before the command starts, since the question comes up while
    // OnCommand is still running.
    recorder.Answer(IDYES);
    m_frame->OnCommand(ID_PHOTO_DELETE);
    EXPECT_FALSE(QFileInfo::exists(paths.at(1)));
    EXPECT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(m_frame->m_SearchResults.size(), 1);

    // The jump shows the result's own folder with the photo focused.
    List().SetCurSel(0, 1);
    m_frame->OnCommand(ID_SEARCH_JUMP);
    EXPECT_EQ(m_frame->GetCurTab(), 0);
    QString shown;
    ASSERT_TRUE(Tree(0).GetSelectedPath(&shown, 0));
    EXPECT_EQ(shown, QStringLiteral("工区1/"));
    QZImageListItem focused;
    ASSERT_GE(List().GetCurSel(&focused), 0);
    EXPECT_EQ(focused.path, paths.at(0));

    // The tab stays, and coming back shows the last results again.
    m_frame->m_pLeftFrame->SetTab(2);
    // One item and not two: the deleted photo must not come back when the list is filled again
    // from the kept results.
    EXPECT_EQ(List().GetItemCount(), 1);
}

// Rows before a result move when a photo leaves the project: the result list shown again still reaches
// each result's own record, and shows its file as the file system has it.
TEST_F(LibraryCommandsTest, ResultsShownAgainFollowTheirRecordsAfterRowsMoved)
{
    // A fourth photo makes a third match behind the row that is deleted below, so more than one
    // result has to move.
    ASSERT_EQ(MainWndFixture::AddPhotos(m_store, {{"工区2/", "配筋 三", "", 120, 80}}).size(), 1);
    CMsgRecorder recorder;
    ASSERT_TRUE(Search(QStringLiteral("配筋")));
    ASSERT_EQ(List().GetItemCount(), 3);
    // A photo before the second and third results leaves the project for good.
    ASSERT_TRUE(m_store.DeletePhoto(m_rows[1], m_project + QStringLiteral("工区1/"), 1, 1));
    // With rows 0 to 3 in the order added, the results held 0, 2 and 3. Deleting row 1 turns them
    // into 0, 1 and 2; a kept 3 would now be past the end, and a kept 2 would reach the wrong
    // photo.
    ASSERT_EQ(m_store.GetPhotoCount(), 3);

    // The deletion went straight to the store and not through the frame. Leaving the result tab
    // and returning to it makes the frame show the results afresh.
    SelectFolder(0, QStringLiteral("工区1/"));
    m_frame->m_pLeftFrame->SetTab(2);
    auto& list = m_frame->m_pRightFrame->m_wndList;
    ASSERT_EQ(list.GetItemCount(), 3);
    for (int index = 0; index < list.GetItemCount(); ++index) {
        const QZImageListItem& item = list.Item(index);
        ASSERT_GE(item.userValue, 0);
        ASSERT_LT(item.userValue, m_store.GetPhotoCount());
        // A row within range is not enough: the record it points to must also name the item's own
        // file.
        EXPECT_TRUE(item.path.endsWith(m_store.Photos().at(item.userValue).FileName))
            << item.path.toStdString();
        const _IMGFILEINFO* info = list.FileInfo(index);
        ASSERT_NE(info, nullptr);
        const QFileInfo file(item.path);
        EXPECT_EQ(info->fileName, file.fileName());
        EXPECT_EQ(info->fileSize, file.size());
        // The list keeps the time as a file time, so the time Qt reports is converted before the
        // two are compared.
        EXPECT_EQ(info->lastWriteTime, FileTimeFromDateTime(file.lastModified()));
    }
}

// Files change outside the program between the search and the list shown: each item shows its file as
// it is then, and a result whose file went away leaves the results when the list is reloaded.
TEST_F(LibraryCommandsTest, ResultsShownLaterShowTheirFilesAsTheyAreThen)
{
    CMsgRecorder recorder;
    ASSERT_TRUE(Search(QStringLiteral("配筋")));
    auto& list = m_frame->m_pRightFrame->m_wndList;
    ASSERT_EQ(list.GetItemCount(), 2);
    // Both paths are copied now, because the list is filled again below and the items are then
    // looked up by path, not by position.
    const QString renamed = list.Item(0).path;
    const QString grown = list.Item(1).path;
    // The file goes away while its record stays in the project, so the result can be told as
    // missing from the disk alone.
    ASSERT_TRUE(QFile::rename(renamed, renamed + QStringLiteral(".old")));
    QFile file(grown);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QByteArray(1000, '\0'));
    // Closing writes out the added bytes; until then the size and time on disk could still be the
    // old ones.
    file.close();

    SelectFolder(0, QStringLiteral("工区1/"));
    m_frame->m_pLeftFrame->SetTab(2);
    ASSERT_EQ(list.GetItemCount(), 2);
    const int renamedIndex = list.FindItem(renamed), grownIndex = list.FindItem(grown);
    ASSERT_GE(renamedIndex, 0);
    ASSERT_GE(grownIndex, 0);
    // Showing the tab again keeps the missing photo as an item without file information. It takes
    // the reload below to drop it from the list and from m_SearchResults.
    EXPECT_EQ(list.FileInfo(renamedIndex), nullptr);
    ASSERT_NE(list.FileInfo(grownIndex), nullptr);
    EXPECT_EQ(list.FileInfo(grownIndex)->fileSize, QFileInfo(grown).size());
    EXPECT_EQ(list.FileInfo(grownIndex)->lastWriteTime,
              FileTimeFromDateTime(QFileInfo(grown).lastModified()));

    m_frame->ReloadCurrentFolder(false);
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.Item(0).path, grown);
    ASSERT_EQ(m_frame->m_SearchResults.size(), 1);
    EXPECT_EQ(m_frame->m_SearchResults.at(0).path, grown);
}

TEST_F(LibraryCommandsTest, PhotosWithDrawingsMoveToTheUnsortedAreaAndBack)
{
    const QString drawingSource = MainWndFixture::WriteJpeg(TestSandbox::NewFolder(QStringLiteral("dra")),
                                                            QStringLiteral("図.jpg"), 60, 40);
    _PHOTOADD drawing;
    ASSERT_GE(m_store.AddReference(drawingSource, QStringLiteral("工区1/"), m_rows[0], &drawing), 0);
    // The names are copied before the move, because the record that holds them is gone from the
    // project afterwards.
    const QString drawingName = m_store.Photos().at(m_rows[0]).Refs.at(0).FileNameAdd;
    const QString photoName = m_store.Photos().at(m_rows[0]).FileName;
    const QString unsorted =
        AppPaths::WithSlash(g_appIni.UnsortedDir) + QStringLiteral("移動先%1/").arg(m_number);
    QDir().mkpath(unsorted);
    // The folder was made on disk after the frame had opened, so the unsorted tree is loaded again
    // for SelectFolder to find it later.
    Tree(1).LoadFolderTree(g_appIni.UnsortedDir, QString(), 1);

    CMsgRecorder recorder;
    SelectFolder(0, QStringLiteral("工区1/"));
    List().SelectAll(0, 0);
    // With nothing selected the command answers with a message and no dialog, so the empty
    // callback is not reached and the result is false.
    EXPECT_FALSE(RunWithDialog<CPhotoMoveDlg>(ID_PHOTO_MOVE, [](CPhotoMoveDlg*) {}));
    EXPECT_EQ(recorder.LastText(), QStringLiteral("移動する写真を選択して下さい。"));

    ASSERT_GE(List().FindItem(m_project + QStringLiteral("工区1/") + photoName), 0);
    List().SetCurSel(List().FindItem(m_project + QStringLiteral("工区1/") + photoName), 1);
    ASSERT_TRUE(RunWithDialog<CPhotoMoveDlg>(ID_PHOTO_MOVE, [&](CPhotoMoveDlg* dlg) {
        // The dialog's mode follows the tab the move starts from: 0 from the project, 1 from the
        // unsorted area, as the way back checks.
        EXPECT_EQ(dlg->m_nMode, 0);
        CPhotoLibTree* tree = dlg->m_tree;
        tree->setCurrentItem(
            tree->FindItemByPath(tree->RootItem(), QStringLiteral("移動先%1/").arg(m_number)));
        // A refused OnOK leaves the dialog without IDOK, and the assertion then prints the last
        // message as the reason.
        if (dlg->OnOK())
            dlg->done(IDOK);
    })) << recorder.LastText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(unsorted + photoName));
    EXPECT_FALSE(QFileInfo::exists(m_project + QStringLiteral("工区1/") + photoName));
    // A negative row means not found: the record has left the project together with the file.
    EXPECT_LT(m_store.FindPhoto(photoName), 0);
    // The drawing is kept in the project's bin.
    EXPECT_TRUE(QFileInfo::exists(m_store.GetRecycleFolder() + drawingName));
    EXPECT_EQ(List().GetItemCount(), 1);

    // Back into the project from the unsorted tab: a new record in the chosen folder.
    const int before = m_store.GetPhotoCount();
    SelectFolder(1, QStringLiteral("移動先%1/").arg(m_number));
    ASSERT_EQ(List().GetItemCount(), 1);
    List().SetCurSel(0, 1);
    ASSERT_TRUE(RunWithDialog<CPhotoMoveDlg>(ID_PHOTO_MOVE, [&](CPhotoMoveDlg* dlg) {
        EXPECT_EQ(dlg->m_nMode, 1);
        CPhotoLibTree* tree = dlg->m_tree;
        // The project's bin must not be offered as a place to move photos to.
        EXPECT_EQ(tree->FindItemByPath(tree->RootItem(), QStringLiteral("ごみ箱/")), nullptr);
        tree->setCurrentItem(tree->FindItemByPath(tree->RootItem(), QStringLiteral("工区2/")));
        if (dlg->OnOK())
            dlg->done(IDOK);
    }));
    EXPECT_EQ(m_store.GetPhotoCount(), before + 1);
    EXPECT_FALSE(QFileInfo::exists(unsorted + photoName));
    // The new record is the last one. Its own file name is used for the checks below, since the
    // photo need not keep the name it had in the unsorted area.
    const _PHOTODATA& moved = m_store.Photos().last();
    EXPECT_EQ(moved.WorkType, QStringLiteral("工区2"));
    EXPECT_TRUE(QFileInfo::exists(m_project + QStringLiteral("工区2/") + moved.FileName));
    EXPECT_EQ(List().GetItemCount(), 0);
}

TEST_F(LibraryCommandsTest, CategoryEditRebuildsTheTabs)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    CMsgRecorder recorder;
    ASSERT_TRUE(RunWithDialog<CCategoryEditDlg>(ID_FOLDER_CATEGORIES, [](CCategoryEditDlg* dlg) {
        // One category is deleted and another renamed, so at least two are needed. A failure here
        // leaves the callback only, not the test.
        ASSERT_GT(dlg->m_names.size(), 1);
        dlg->m_list->setCurrentRow(0);
        dlg->OnDelete();
        // After the deletion, index 0 is the category that was second. Name and tab name stand at
        // the same index in two lists and are changed together.
        dlg->m_names[0] = QStringLiteral("出来形");
        dlg->m_tabNames[0] = QStringLiteral("出来");
        if (dlg->OnOK())
            dlg->done(IDOK);
    }));
    QStringList names, shortNames;
    ASSERT_GT(m_store.ReadCategories(names, shortNames), 0);
    // The entry edited at index 0 in the dialog is read back at index 1, so the stored list has
    // one entry ahead of the dialog's.
    EXPECT_EQ(names.value(1), QStringLiteral("出来形"));
    EXPECT_TRUE(m_frame->m_pRightFrame->m_categories.captions.contains(QStringLiteral("出来形")));
    EXPECT_TRUE(m_frame->m_pRightFrame->m_categories.shortNames.contains(QStringLiteral("出来")));
    QStringList tabs;
    for (int i = 0; i < m_frame->m_pRightFrame->m_wndTabs->count(); ++i)
        tabs << m_frame->m_pRightFrame->m_wndTabs->tabText(i);
    // Comparing whole lists checks number and order of the tabs too, so a tab left over from the
    // deleted category would fail.
    EXPECT_EQ(tabs, m_frame->m_pRightFrame->m_categories.captions);
}

TEST_F(LibraryCommandsTest, WorkTypeMasterAddsFoldersAndKeepsTheSelection)
{
    {
        // The inner block destroys the database object before the command opens the dialog that
        // works on the same master.
        CDatabase db;
        ASSERT_TRUE(OpenMasterDb(&db, false));
        // The table is emptied so that the single row inserted next is certain to be the first
        // child of the first entry, which the callback picks by position.
        ASSERT_TRUE(db.Execute(QStringLiteral("DELETE FROM \"M工事工種\"")));
        ASSERT_TRUE(
            db.Execute(QStringLiteral("INSERT INTO \"M工事工種\" (\"共通\",\"事業区分\",\"事業区分ODR\","
                                      "\"工事区分\",\"工事区分ODR\",\"工種\",\"工種ODR\") VALUES "
                                      "('0','道路',1,'舗装',1,'表層工',1)")));
    }
    SelectFolder(0, QStringLiteral("工区2/"));
    ASSERT_TRUE(RunWithDialog<CWorkTypeMasterDlg>(ID_FOLDER_FROM_MASTER, [](CWorkTypeMasterDlg* dlg) {
        QTreeWidget* tree = dlg->m_editor->m_workTree;
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        dlg->OnAddFolders();
    }));
    EXPECT_TRUE(QFileInfo(m_project + QStringLiteral("表層工")).isDir());
    EXPECT_NE(Tree(0).FindItemByPath(Tree(0).RootItem(), QStringLiteral("表層工/")), nullptr);
    QString shown;
    // The tree has taken in the new folder by now, and the selection must still be the folder
    // chosen before the command.
    ASSERT_TRUE(Tree(0).GetSelectedPath(&shown, 0));
    EXPECT_EQ(shown, QStringLiteral("工区2/"));
}
