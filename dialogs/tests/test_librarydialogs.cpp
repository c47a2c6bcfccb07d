/*
 * Runs the photo search, the category editor and the folder choice for moving photos, and checks
 * what they show, refuse and write. The tests fill a dialog's public members, call OnInitDialog
 * and then its handlers or send it keys, without a modal loop. Messages are read from a
 * CMsgRecorder made before the step that raises them. The settings in g_regUser and the project in
 * g_projectStore outlive a single test, so the fixture clears the search's keys and a test that
 * needs photos or categories opens its own project.
 */
#include "appmsgbox.h"
#include "apppaths.h"
#include "categoryeditdlg.h"
#include "categoryinputdlg.h"
#include "cmedit.h"
#include "codec.h"
#include "dialogtest.h"
#include "msgrecorder.h"
#include "photolibtree.h"
#include "photomovedlg.h"
#include "photosearchdlg.h"
#include "profilefile.h"
#include "projectstore.h"
#include "qzcheckbutton.h"
#include "qznumedit.h"
#include "qzoptionbutton.h"
#include "qzpushbutton.h"
#include "sandbox.h"
#include "settings.h"
#include "storeedit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

namespace {

// The search's history subkeys, by condition.
const char* const kHistoryKeys[] = {"file", "title", "camera", "memo", "satuei"};

// Starts each test without remembered search options or histories, since a search that finds
// something writes both and the next dialog would begin with them.
class LibraryDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DialogTest::InitProgram();
        // The search's histories are subkeys, which must go before their key does.
        for (const char* history : kHistoryKeys)
            g_regUser.DeleteKey(CPhotoSearchDlg::kKey + QStringLiteral("\\") + QLatin1String(history));
        g_regUser.DeleteKey(CPhotoSearchDlg::kKey);
    }

    // A project with photos in 工区1 and 工区1/基礎 titled after their folders; its folder in *folder.
    void ProjectWithPhotos(QString* folder)
    {
        *folder = DialogTest::OpenProject(QStringLiteral("検索工事"));
        // An ASSERT leaves only this helper, not the test. Callers therefore wrap the call in
        // ASSERT_NO_FATAL_FAILURE, and the folder goes out through a pointer because a function
        // with ASSERT must return void.
        ASSERT_FALSE(folder->isEmpty());
        const QStringList sources =
            DialogTest::WritePictures(TestSandbox::NewFolder(QStringLiteral("src")), QStringLiteral("s"), 3);
        // Two photos in 工区1/ and one below it: the counts 2 (own) and 3 (with sub-folders) in the
        // tests come from here.
        const char* folders[] = {"工区1/", "工区1/", "工区1/基礎/"};
        for (int i = 0; i < 3; ++i) {
            const int row = g_projectStore.AddPhoto(sources.at(i), QString::fromUtf8(folders[i]), 1,
                                                    QString(), nullptr, 0);
            ASSERT_GE(row, 0);
            // The titles become 配筋 1, 配筋 2 and 配筋 3, so a search for 配筋 can match all three and
            // only the place narrows the result.
            EditPhoto(g_projectStore, row,
                      [&](_PHOTODATA& p) { p.Title = QStringLiteral("配筋 %1").arg(i + 1); });
        }
    }
};

// Returns the remembered texts of one condition, find1 to find15 in that order. The field number
// indexes kHistoryKeys, whose order must match the PhotoSearchConditions numbers used by the
// tests. Empty entries are skipped, so a gap in the numbering does not show in the result.
QStringList History(int field)
{
    QStringList texts;
    for (int n = 1; n <= 15; ++n) {
        const QString text =
            g_regUser.GetString(CPhotoSearchDlg::kKey + QStringLiteral("\\") + kHistoryKeys[field],
                                QStringLiteral("find%1").arg(n));
        if (!text.isEmpty())
            texts << text;
    }
    return texts;
}

} // namespace

// Goes through the outcomes in order: no condition, nothing found, found in one folder, found with
// sub-folders. The registry checks after each rely on the earlier steps having written nothing.
TEST_F(LibraryDialogsTest, SearchFillsTheResultsAndRemembersOnlyASearchThatFound)
{
    QString project;
    ASSERT_NO_FATAL_FAILURE(ProjectWithPhotos(&project));
    CMsgRecorder recorder;
    // One dummy entry at the start tells two outcomes apart: a search that never ran leaves it
    // (size 1), and one that ran and found nothing empties the list.
    QList<PhotoSearchResult> results{PhotoSearchResult{}};
    int place = -1;
    CPhotoSearchDlg dlg;
    dlg.m_pStore = &g_projectStore;
    dlg.m_szLibraryFolder = project + QStringLiteral("工区1/");
    // The dialog writes through this pointer and the next; both variables belong to the test and
    // are declared before the dialog, so they outlive it.
    dlg.m_pResults = &results;
    dlg.m_pSearchPlace = &place;
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.m_placeProject->GetCheck());
    // The sub-folder option belongs to the library place only; it becomes available when that
    // place is clicked below.
    EXPECT_FALSE(dlg.m_subFolders->isEnabled());

    // No condition: nothing searched, nothing written.
    EXPECT_FALSE(dlg.OnSearch());
    EXPECT_EQ(recorder.LastText(), QStringLiteral("検索する条件を入力して下さい。"));
    EXPECT_EQ(results.size(), 1);

    // Nothing found: the results are emptied, options and histories stay unwritten.
    dlg.m_combos[PhotoSearchConditions::Title]->setEditText(QStringLiteral("型枠"));
    dlg.m_partial[PhotoSearchConditions::Title]->SetCheck(1);
    EXPECT_FALSE(dlg.OnSearch());
    EXPECT_EQ(recorder.LastText(), QStringLiteral("条件に合う写真が見つかりませんでした。"));
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(History(PhotoSearchConditions::Title).isEmpty());
    // 7 is only the fallback passed to GetInt. Getting it back shows that the value was never
    // written, which a fallback of 0 could not tell from a stored 0.
    EXPECT_EQ(g_regUser.GetInt(CPhotoSearchDlg::kKey, QStringLiteral("title"), 7), 7u);

    // The library folder without its sub-folders.
    dlg.m_combos[PhotoSearchConditions::Title]->setEditText(QStringLiteral("配筋"));
    dlg.m_placeLibrary->click();
    EXPECT_TRUE(dlg.m_subFolders->isEnabled());
    ASSERT_TRUE(dlg.OnSearch());
    EXPECT_EQ(place, 1);
    // The third photo lies in 工区1/基礎/ and is left out while sub-folders are off.
    ASSERT_EQ(results.size(), 2);
    for (const PhotoSearchResult& r : results)
        EXPECT_EQ(r.path, project + QStringLiteral("工区1/") + r.record.FileName);
    EXPECT_EQ(History(PhotoSearchConditions::Title), (QStringList{QStringLiteral("配筋")}));
    // A stored 0, not a missing value: that would give the fallback 7. It stands for the partial
    // match set above.
    EXPECT_EQ(g_regUser.GetInt(CPhotoSearchDlg::kKey, QStringLiteral("title"), 7), 0u);
    EXPECT_EQ(g_regUser.GetInt(CPhotoSearchDlg::kKey, QStringLiteral("joken"), 7), 1u);

    // With sub-folders; the history keeps the newest text first.
    dlg.m_subFolders->SetCheck(1);
    // A shorter text that is still part of each title, and different from the last one, so the
    // history gets a second entry.
    dlg.m_combos[PhotoSearchConditions::Title]->setEditText(QStringLiteral("配"));
    ASSERT_TRUE(dlg.OnSearch());
    EXPECT_EQ(results.size(), 3);
    EXPECT_EQ(History(PhotoSearchConditions::Title),
              (QStringList{QStringLiteral("配"), QStringLiteral("配筋")}));
    EXPECT_EQ(g_regUser.GetInt(CPhotoSearchDlg::kKey, QStringLiteral("fubfolder"), 7), 1u);

    // A new dialog starts from the remembered options and lists the history.
    CPhotoSearchDlg again;
    // No result list or place is set: this dialog is only filled, never searched.
    again.m_pStore = &g_projectStore;
    again.OnInitDialog();
    EXPECT_TRUE(again.m_partial[PhotoSearchConditions::Title]->GetCheck());
    EXPECT_TRUE(again.m_prefix[PhotoSearchConditions::FileName]->GetCheck());
    EXPECT_TRUE(again.m_subFolders->GetCheck());
    ASSERT_EQ(again.m_combos[PhotoSearchConditions::Title]->count(), 2);
    EXPECT_EQ(again.m_combos[PhotoSearchConditions::Title]->itemText(0), QStringLiteral("配"));
    // The history is offered in the list, but the field starts empty; otherwise an old text would
    // count as a condition without being typed.
    EXPECT_TRUE(again.m_combos[PhotoSearchConditions::Title]->currentText().isEmpty());
}

// Each row states how many conditions its input makes. A size of 0, an unfinished date and an
// impossible date count as not entered, without a message.
TEST_F(LibraryDialogsTest, SizeAndDatesAreConditionsOnlyWhenComplete)
{
    CPhotoSearchDlg dlg;
    dlg.m_pStore = &g_projectStore;
    dlg.OnInitDialog();
    const struct
    {
        double kb;
        const char* update; // typed figures
        const char* shot;
        int count;
    } cases[] = {
        {0, "", "", 0},         {1, "", "", 1},
        {0, "2005040", "", 0},  // one figure short
        {0, "20050231", "", 0}, // no such day
        {0, "20050401", "", 1}, {999999, "20050401", "19991231", 3},
    };
    // One dialog serves all rows, so each row must first replace what the previous one left in the
    // fields.
    for (const auto& c : cases) {
        dlg.m_sizeEdit->SetValue(c.kb);
        for (CmEdit* edit : {dlg.m_updateEdit, dlg.m_shotEdit}) {
            // Setting the pattern again with an empty text clears the date. Each bracket takes one
            // figure and the slashes are fixed, so typing 20050401 gives 2005/04/01.
            edit->Init(QStringLiteral("[1-2][0-9][0-9][0-9]/[0-1][0-9]/[0-3][0-9]"), QString());
            edit->setFocus();
            // The typed figures fill the pattern from the cursor on, so it must stand at the first
            // place.
            edit->setCursorPosition(0);
        }
        QTest::keyClicks(dlg.m_updateEdit, QString::fromLatin1(c.update));
        QTest::keyClicks(dlg.m_shotEdit, QString::fromLatin1(c.shot));
        const PhotoSearchConditions conditions = dlg.CollectConditions();
        EXPECT_EQ(conditions.Count(), c.count) << c.kb << " " << c.update << " " << c.shot;
        // The field is in kilobytes and the condition in bytes: 1 becomes 1024. The largest row,
        // 999999, gives 1023998976, which still fits in 32 bits.
        if (c.kb > 0)
            EXPECT_EQ(conditions.sizeLimit, quint32(c.kb * 1024));
        // Only the last row sets all three. The two dates differ, so an exchange of the fields
        // would show: day 1 belongs to 2005/04/01, year 1999 to 1999/12/31.
        if (c.count == 3) {
            EXPECT_EQ(conditions.updateDate.wDay, 1);
            EXPECT_EQ(conditions.shotDate.wYear, 1999);
        }
    }
}

// The wanted place is used only if it exists. Without a project store the project place is
// disabled, and without an unsorted folder that place is; the dialog then falls back to one that
// remains.
TEST_F(LibraryDialogsTest, SearchPlaceFollowsWhatExists)
{
    const QString unsorted = TestSandbox::NewFolder(QStringLiteral("unsorted"));
    const struct
    {
        bool store;
        const char* unsortedFolder;
        int initialPlace;
        int chosen;
    } cases[] = {
        {true, "", 2, PhotoSearch::WholeProject}, // no unsorted folder: the library place
        {true, "u", 2, PhotoSearch::UnsortedFolder},
        {true, "u", 1, PhotoSearch::WholeProject},
        {false, "u", 1, PhotoSearch::LibraryFolder}, // no store: the library folder
    };
    for (const auto& c : cases) {
        CPhotoSearchDlg dlg;
        dlg.m_pStore = c.store ? &g_projectStore : nullptr;
        // In the table "u" only marks that there is a folder; the real path is put in here.
        dlg.m_szUnsortedFolder = *c.unsortedFolder ? unsorted : QString();
        // 2 asks for the unsorted folder. With 1 the whole project is chosen if there is a store,
        // else the library folder.
        dlg.m_nPlace = c.initialPlace;
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.ChosenPlace(), c.chosen) << c.store << c.unsortedFolder << c.initialPlace;
        EXPECT_EQ(dlg.m_placeProject->isEnabled(), c.store);
        EXPECT_EQ(dlg.m_placeUnsorted->isEnabled(), *c.unsortedFolder != 0);
    }
}

// A deep folder's path shows whole in the place text, over its lines, each inside the dialog.
TEST_F(LibraryDialogsTest, SearchPlaceTextShowsADeepFolderWhole)
{
    // Long full-width names, so that the path cannot fit on one line of the label.
    const QString deep = TestSandbox::NewFolder(QStringLiteral("未整理写真")) +
                         QStringLiteral("国道一号線舗装工事（その２）/施工状況写真（橋梁下部工）/工区01");
    ASSERT_TRUE(QDir().mkpath(deep));
    CPhotoSearchDlg dlg;
    dlg.m_pStore = &g_projectStore;
    dlg.m_szUnsortedFolder = deep;
    dlg.m_nPlace = 2;
    dlg.OnInitDialog();
    // Shown and given its events first, so that the label has its final size when it is measured.
    dlg.show();
    QApplication::processEvents();
    // Leaves a picture for looking at, in the sandbox unless the variable names another folder.
    // The result of save is not checked, so a failed write does not fail the test.
    dlg.grab().save(qEnvironmentVariable("TOVIK_SHOT_DIR", TestSandbox::Root()) +
                    QStringLiteral("/photosearch-deep.png"));
    const QLabel* place = dlg.m_placeText;
    const QString shown = place->text();
    // The dialog breaks the path with line feeds. Taking them out must give back the whole path,
    // with nothing shortened or replaced by dots.
    EXPECT_EQ(QString(shown).remove('\n'), QDir::toNativeSeparators(deep));
    const QFontMetrics metrics(place->font());
    const QStringList lines = shown.split('\n');
    EXPECT_GT(lines.size(), 1);
    // Measured with the label's own font: the lines together must fit its height and, in the loop
    // below, each must fit its width.
    EXPECT_LE(lines.size() * metrics.lineSpacing(), place->height());
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), place->width()) << qPrintable(line);
    EXPECT_TRUE(dlg.rect().contains(place->geometry()));
    // The place text stays above the buttons' etched line.
    EXPECT_LT(place->geometry().bottom(), dlg.height() - 48);
    EXPECT_EQ(place->toolTip(), QDir::toNativeSeparators(deep));
}

namespace {

// A category dialog whose input dialog is answered from a queue of (name, tab name) pairs; an empty queue
// cancels.
class DrivenCategoryDlg : public CCategoryEditDlg
{
public:
    std::deque<std::pair<QString, QString>> answers;
    // Counts how often the input dialog would have opened, including the time an empty queue
    // cancels it.
    int asked = 0;

protected:
    // Fills the real input dialog and calls its OnOK, so its own checks and trimming still apply.
    // A text it refuses comes back as a cancel, where a person could have corrected it.
    int RunInputDialog(CCategoryInputDlg* input) override
    {
        ++asked;
        if (answers.empty())
            return IDCANCEL;
        input->m_nameEdit->setText(answers.front().first);
        input->m_tabEdit->setText(answers.front().second);
        answers.pop_front();
        return input->OnOK() ? IDOK : IDCANCEL;
    }
};

// The list's lines from top to bottom, each in the form "name | tab name".
QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

} // namespace

TEST_F(LibraryDialogsTest, CategoriesAreEditedAndWrittenToTheProjectInCp932)
{
    const QString project = DialogTest::OpenProject(QStringLiteral("区分工事"));
    CMsgRecorder recorder;
    DrivenCategoryDlg dlg;
    // Entry 0 is not a category: it describes the set as a whole and gets no line, so three
    // entries make two lines.
    dlg.SetCategoryArrays({"写真区分", "着手前", "施工状況"}, {"標準", "着", "施"});
    EXPECT_EQ(Lines(dlg.m_list), (QStringList{"着手前 | 着", "施工状況 | 施"}));

    // Adds at the end; a name longer than the record's field or with a line break is asked again.
    dlg.answers = {{QStringLiteral("あいうえおかきくけこさしすせそたち"), QStringLiteral("長")},
                   {QStringLiteral("基礎"), QStringLiteral("基")}};
    // The first answer has 17 full-width characters, one over the limit of 16. OnAdd reports it
    // and asks again, taking the second answer, hence asked is 2.
    dlg.OnAdd();
    EXPECT_EQ(dlg.asked, 2);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("写真区分は全角16文字以内で入力して下さい。"));
    EXPECT_EQ(dlg.m_list->currentRow(), 2);
    dlg.answers = {{QStringLiteral("完成〜検査"), QStringLiteral("完")}};
    dlg.OnAdd();
    EXPECT_EQ(Lines(dlg.m_list).last(), QStringLiteral("完成〜検査 | 完"));

    // Moves stop at the ends; the selection follows the moved line.
    dlg.m_list->setCurrentRow(0);
    dlg.OnMove(true);
    // The first line cannot move up, so the order is unchanged.
    EXPECT_EQ(dlg.m_names.first(), QStringLiteral("着手前"));
    // false moves down: the first two lines change places and the selection goes on to row 1 with
    // the moved one.
    dlg.OnMove(false);
    EXPECT_EQ(dlg.m_names.mid(0, 2), (QStringList{"施工状況", "着手前"}));
    EXPECT_EQ(dlg.m_list->currentRow(), 1);
    dlg.m_list->setCurrentRow(3);
    dlg.OnMove(false);
    EXPECT_EQ(dlg.m_names.last(), QStringLiteral("完成〜検査"));

    // Deleting the last line selects the new last line.
    dlg.OnDelete();
    // Four lines, the last one (row 3) deleted: the selection goes to row 2, not to nothing.
    EXPECT_EQ(dlg.m_list->currentRow(), 2);
    ASSERT_TRUE(dlg.OnOK());

    QStringList names, tabs;
    // The count leaves out entry 0, so four names give 3.
    ASSERT_EQ(g_projectStore.ReadCategories(names, tabs), 3);
    // Entry 0 comes back as 標準 in both lists. The dialog was given 写真区分 and 標準 for it, and the
    // file keeps only the latter, as NAME.
    EXPECT_EQ(names, (QStringList{"標準", "施工状況", "着手前", "基礎"}));
    EXPECT_EQ(tabs, (QStringList{"標準", "施", "着", "基"}));
    // The information file holds the section in CP932 bytes.
    QFile info(project + kInfoFileName);
    // Read as raw bytes and compared with encoded text, so a file written in another encoding or
    // with other line ends would not match. Names are numbered from 1, with the tab names after
    // them as S1, S2, S3.
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QByteArray bytes = info.readAll();
    EXPECT_TRUE(bytes.contains(Sjis::Encode(QStringLiteral(
        "[写真区分]\r\nNAME=標準\r\n1=施工状況\r\n2=着手前\r\n3=基礎\r\nS1=施\r\nS2=着\r\nS3=基"))))
        << bytes.toHex().toStdString();
}

TEST_F(LibraryDialogsTest, CategoryLimitsAndRefusals)
{
    DialogTest::OpenProject(QStringLiteral("区分上限"));
    CMsgRecorder recorder;
    DrivenCategoryDlg dlg;
    QStringList names{"set"}, tabs{"set"};
    // Thirty categories after entry 0, the most the dialog takes.
    for (int i = 1; i <= 30; ++i) {
        names << QStringLiteral("区分%1").arg(i);
        tabs << QStringLiteral("%1").arg(i);
    }
    dlg.SetCategoryArrays(names, tabs);
    dlg.answers = {{QStringLiteral("追加"), QStringLiteral("追")}};
    dlg.OnAdd();
    // Refused before the input dialog is opened, so the queued answer is still there and OnChange
    // uses it below.
    EXPECT_EQ(dlg.asked, 0);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("これ以上、写真区分名を追加する事はできません。"));
    // Changing still works at the limit.
    dlg.m_list->setCurrentRow(29);
    dlg.OnChange();
    EXPECT_EQ(dlg.m_names.at(29), QStringLiteral("追加"));
    EXPECT_EQ(dlg.m_list->item(29)->text(), QStringLiteral("追加 | 追"));

    // Deleting every line leaves nothing selected and OK refused.
    dlg.m_list->setCurrentRow(0);
    // Works without choosing a row again because each deletion selects a remaining line.
    for (int i = 0; i < 30; ++i)
        dlg.OnDelete();
    EXPECT_EQ(dlg.m_list->count(), 0);
    EXPECT_EQ(dlg.m_list->currentRow(), -1);
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(recorder.LastText(), QStringLiteral("写真区分は１つ以上登録してください。"));

    // A failed write is reported and the dialog stays.
    dlg.answers = {{QStringLiteral("基礎"), QStringLiteral("基")}};
    // One category is needed first; otherwise OnOK would stop at the check for an empty list and
    // never try to write.
    dlg.OnAdd();
    // A store with no project opened, which makes the write fail without touching the disk.
    CProjectStore closed;
    dlg.m_pStore = &closed;
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(recorder.LastText(), QStringLiteral("写真区分を保存できませんでした。"));
}

TEST_F(LibraryDialogsTest, MoveDialogOffersTheOtherAreaWithCountsAndNoBin)
{
    QString project;
    ASSERT_NO_FATAL_FAILURE(ProjectWithPhotos(&project));
    const QString unsorted = AppPaths::WithSlash(g_appIni.UnsortedDir);
    DialogTest::WritePictures(unsorted + QStringLiteral("カメラ/"), QStringLiteral("u"), 2);
    // Both areas get a real bin folder, so its absence from the two trees shows that it is left
    // out and not merely missing.
    QDir().mkpath(unsorted + QStringLiteral("ごみ箱"));
    QDir().mkpath(project + QStringLiteral("ごみ箱"));

    CPhotoMoveDlg toProject;
    // 1 offers the project's folders, 0 the unsorted ones.
    toProject.m_nMode = 1;
    // Goes in relative to the area's root and selects that folder. OnOK replaces it with the full
    // path, as checked further down.
    toProject.m_szFolderPath = QStringLiteral("工区1/基礎/");
    toProject.OnInitDialog();
    CPhotoLibTree* tree = toProject.m_tree;
    ASSERT_NE(tree->RootItem(), nullptr);
    EXPECT_EQ(tree->ItemPath(tree->currentItem(), false), QStringLiteral("工区1/基礎/"));
    EXPECT_EQ(tree->FindItemByPath(tree->RootItem(), QStringLiteral("ごみ箱/")), nullptr);
    QTreeWidgetItem* area1 = tree->FindItemByPath(tree->RootItem(), QStringLiteral("工区1/"));
    int subtree = 0;
    // The result counts the folder's own photos; the total with sub-folders goes out through the
    // pointer, 2 and 3 here.
    EXPECT_EQ(tree->GetPhotoCounts(area1, &subtree), 2);
    EXPECT_EQ(subtree, 3);
    // Counts label only folders with photos of their own: the root holds none of its own.
    const struct
    {
        const char* path;
        const char* text;
    } labels[] = {{"", ""}, {"工区1/", "(2/3)"}, {"工区1/基礎/", "(1)"}};
    for (const auto& label : labels) {
        QTreeWidgetItem* item = *label.path
                                    ? tree->FindItemByPath(tree->RootItem(), QString::fromUtf8(label.path))
                                    : tree->RootItem();
        ASSERT_NE(item, nullptr) << label.path;
        EXPECT_EQ(tree->ItemCountText(item), QString::fromUtf8(label.text)) << label.path;
    }
    ASSERT_TRUE(toProject.OnOK());
    EXPECT_EQ(toProject.m_szFolderPath, project + QStringLiteral("工区1/基礎/"));

    CPhotoMoveDlg toUnsorted;
    toUnsorted.m_nMode = 0;
    toUnsorted.OnInitDialog();
    tree = toUnsorted.m_tree;
    EXPECT_EQ(tree->FindItemByPath(tree->RootItem(), QStringLiteral("ごみ箱/")), nullptr);
    QTreeWidgetItem* camera = tree->FindItemByPath(tree->RootItem(), QStringLiteral("カメラ/"));
    ASSERT_NE(camera, nullptr);
    // nullptr is accepted when the total is not wanted.
    EXPECT_EQ(tree->GetPhotoCounts(camera, nullptr), 2);
    // Without photos in sub-folders the label has a single number, where 工区1/ above has (2/3).
    EXPECT_EQ(tree->ItemCountText(camera), QStringLiteral("(2)"));
    EXPECT_EQ(tree->ItemCountText(tree->RootItem()), QString());
    tree->setCurrentItem(camera);
    ASSERT_TRUE(toUnsorted.OnOK());
    EXPECT_EQ(toUnsorted.m_szFolderPath, unsorted + QStringLiteral("カメラ/"));
}

TEST_F(LibraryDialogsTest, EnterInAnyFieldSearchesAndOnCancelCancels)
{
    QString project;
    ASSERT_NO_FATAL_FAILURE(ProjectWithPhotos(&project));
    QList<PhotoSearchResult> results;
    int place = -1;
    // The same preparation for both dialogs of this test. The place is left at the dialog's
    // default, the whole project, so a successful search finds all three photos.
    const auto open = [&](CPhotoSearchDlg* dlg) {
        dlg->m_pStore = &g_projectStore;
        dlg->m_szLibraryFolder = project + QStringLiteral("工区1/");
        dlg->m_pResults = &results;
        dlg->m_pSearchPlace = &place;
        dlg->OnInitDialog();
    };
    // Enter and the keypad's Enter in a text combo, the size field and a date field run the search: with no
    // condition its message shows and the dialog stays.
    const struct
    {
        int key;
        // The two keys have different codes, and the keypad's also carries a modifier; a handler
        // that knew only Key_Return would miss it.
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto& k : keys) {
        CMsgRecorder recorder;
        CPhotoSearchDlg dlg;
        open(&dlg);
        // The casts give the list one element type, which a braced list in a range loop needs.
        for (QWidget* field :
             {static_cast<QWidget*>(dlg.m_combos[PhotoSearchConditions::Title]->lineEdit()),
              static_cast<QWidget*>(dlg.m_sizeEdit), static_cast<QWidget*>(dlg.m_shotEdit)}) {
            // Without this, the message from the previous field would let a field that ignores
            // Enter pass.
            recorder.Clear();
            QTest::keyClick(field, Qt::Key(k.key), k.modifiers);
            EXPECT_EQ(recorder.LastText(), QStringLiteral("検索する条件を入力して下さい。")) << k.key;
            // 0 means the dialog has not been ended.
            EXPECT_EQ(dlg.result(), 0);
        }
        // With a condition, Enter finds and ends the dialog.
        dlg.m_combos[PhotoSearchConditions::Title]->setEditText(QStringLiteral("配筋"));
        QTest::keyClick(dlg.m_combos[PhotoSearchConditions::Title]->lineEdit(), Qt::Key(k.key), k.modifiers);
        EXPECT_EQ(dlg.result(), IDOK);
        EXPECT_EQ(results.size(), 3);
    }
    // Enter on キャンセル cancels.
    CMsgRecorder recorder;
    CPhotoSearchDlg dlg;
    open(&dlg);
    dlg.m_combos[PhotoSearchConditions::Title]->setEditText(QStringLiteral("配筋"));
    // A valid condition is set, so if Enter ran the search here it would find photos and end with
    // IDOK instead of IDCANCEL.
    QTest::keyClick(dlg.m_cancel, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(recorder.Count(), 0);
}
