/*
 * Tests CreateNewProject from end to end: a filled request goes in, and the checks read back the
 * folders, the information file, the database copy and the remembered choices. makeRequest
 * supplies the common values and buildWorkTypes a small tree that the work-type folders are taken
 * from. The first test covers a full request, the second a request without categories or work
 * type, the third the failures. CMsgRecorder collects the messages, so that a test can demand none
 * at all or a certain text.
 */
#include "codec.h"
#include "database.h"
#include "msgrecorder.h"
#include "newprojectrequest.h"
#include "openfixture.h"
#include "profilefile.h"
#include "sandbox.h"
#include "treewidgetfolders.h"

#include <QTreeWidget>

namespace {

// Fills only some of the 24 item slots and leaves the rest null. photoDir has to end with a slash,
// as the tests append the archive name straight to it.
NewProjectRequest makeRequest(const QString& photoDir)
{
    NewProjectRequest request;
    request.photoDir = photoDir;
    request.archiveName = QStringLiteral("2024年");
    request.projectName = QStringLiteral("渡良瀬川築堤工事");
    request.spineColor = 0x3366CC;
    request.itemValues = QStringList(24);
    request.itemValues[0] = QStringLiteral("2024");
    request.itemValues[1] = QStringLiteral("H18-001");
    request.itemValues[3] = QStringLiteral("群馬県館林市");
    request.itemValues[4] = QStringLiteral("2024/4/1");
    request.itemValues[5] = QStringLiteral("2025-03-20");
    request.itemValues[6] = QStringLiteral("工事");
    // 発注者コード keeps at most 8 bytes.
    request.itemValues[9] = QStringLiteral("2130400099");
    request.itemValues[12] = QStringLiteral("1234567890");
    request.itemValues[23] = QStringLiteral("0361600");
    return request;
}

// 河川 > 築堤・護岸 > 河川土工 > {掘削工 > 掘削, 盛土工}, as the wizard's third page shows it.
QTreeWidgetItem* buildWorkTypes(QTreeWidget* tree)
{
    // Each item is handed to its parent in the constructor, so the tree owns them all and nothing
    // here needs deleting.
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("河川")});
    auto* division = new QTreeWidgetItem(root, {QStringLiteral("築堤・護岸")});
    auto* work = new QTreeWidgetItem(division, {QStringLiteral("河川土工")});
    auto* cut = new QTreeWidgetItem(work, {QStringLiteral("掘削工")});
    new QTreeWidgetItem(cut, {QStringLiteral("掘削")});
    new QTreeWidgetItem(work, {QStringLiteral("盛土工")});
    new QTreeWidgetItem(tree, {QStringLiteral("全事業共通")});
    // The division is the second level of the tree; a caller that chooses it can expect folders
    // for the items below it.
    return division;
}

} // namespace

class NewProjectTest : public OpenLibTest
{
};

TEST_F(NewProjectTest, CreatesEveryFileAndFolderOfTheProject)
{
    CMsgRecorder recorder;
    const QString photoDir = TestSandbox::NewFolder(QStringLiteral("photo"));
    NewProjectRequest request = makeRequest(photoDir);
    QTreeWidget tree;
    QTreeWidgetItem* division = buildWorkTypes(&tree);
    // The adapter and the tree must outlive CreateNewProject, because the request holds just a
    // pointer to the adapter.
    CTreeWidgetFolders folders(&tree);
    request.workTypeTree = &folders;
    request.workTypeItem = CTreeWidgetFolders::ItemOf(division);
    QStringList names, tabNames;
    ASSERT_GT(LoadPhotoCategories(1, names, tabNames), 0);
    request.categoryNames = names;
    request.categoryTabNames = tabNames;

    CProjectStore store;
    ASSERT_TRUE(CreateNewProject(request, &store));
    EXPECT_EQ(recorder.Count(), 0);

    const QString folder = photoDir + QStringLiteral("2024年/渡良瀬川築堤工事/");
    EXPECT_EQ(store.GetFolder(true), folder);
    EXPECT_TRUE(store.m_bLoaded);
    for (const char* sub : {"河川土工", "河川土工/掘削工", "河川土工/掘削工/掘削", "河川土工/盛土工"})
        EXPECT_TRUE(QFileInfo(folder + QString::fromUtf8(sub)).isDir()) << sub;
    // The chosen division gives no folder of its own: its children start directly in the project
    // folder.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("築堤・護岸")));

    // The information file in Shift-JIS with the wizard's values.
    const QString infoText = Sjis::Decode(ReadBytes(folder + QStringLiteral("TovikInfo.ini")));
    // These are the values after conversion. The date 2024/4/1 becomes 2024-04-01, the code
    // 2130400099 is cut to 21304000, and the colour 0x3366CC is written in decimal: 51 x 65536 +
    // 102 x 256 + 204 = 3368652.
    const char* const lines[] = {"発注年度=2024",
                                 "工事番号=H18-001",
                                 "工事名称=渡良瀬川築堤工事",
                                 "工事箇所=群馬県館林市",
                                 "工期開始日=2024-04-01",
                                 "工期終了日=2025-03-20",
                                 "大分類=工事",
                                 "発注者コード=21304000",
                                 "工事実績システム登録番号=1234567890",
                                 "南側境界座標緯度=0361600",
                                 "写真枚数=0",
                                 "参考図数=0",
                                 "色=3368652",
                                 "適用要領基準=土木200601-01",
                                 "基準名=デジタル写真管理情報基準（案）平成18年1月"};
    for (const char* line : lines)
        EXPECT_TRUE(infoText.contains(QString::fromUtf8(line))) << line;
    EXPECT_TRUE(Sjis::CanEncode(infoText));

    // The categories of the chosen master, numbered in order.
    QStringList readNames, readTabs;
    // The result is one less than the number of names, so it must not be taken for the length of
    // the lists.
    EXPECT_EQ(store.ReadCategories(readNames, readTabs), names.size() - 1);
    EXPECT_EQ(readNames, names);
    EXPECT_EQ(readTabs, tabNames);

    // The database is the template's copy: its tables are there and it holds no photo.
    CDatabase db;
    ASSERT_TRUE(db.Open(folder + kPhotoDbName, true));
    EXPECT_TRUE(db.HasTable(QStringLiteral("TPhoto")));
    CDbStatement count(db, QStringLiteral("SELECT COUNT(*) FROM \"TPhoto\""));
    ASSERT_TRUE(count.Next());
    EXPECT_EQ(count.Int(0), 0);
    // Equal bytes show that creating the project wrote nothing into the copied database.
    EXPECT_EQ(ReadBytes(folder + kPhotoDbName), ReadBytes(AppPaths::ProgramDir() + kPhotoTemplateDbName));

    // The choices are remembered.
    EXPECT_EQ(g_regUser.GetInt(QStringLiteral("Default\\NewFile"), QStringLiteral("scroop"), 0), 0x3366CCu);
    EXPECT_EQ(g_regUser.GetString(QStringLiteral("Default\\NewFile"), QStringLiteral("BookRoom")),
              QStringLiteral("2024年"));
    EXPECT_EQ(g_regUser.GetString(QStringLiteral("Default\\OpenDlg"), QStringLiteral("Folder")),
              QStringLiteral("2024年"));

    // And the project opens like any other.
    CProjectStore reopened;
    ASSERT_TRUE(reopened.Open(folder, true, false));
    EXPECT_EQ(reopened.m_info.ProjectName, QStringLiteral("渡良瀬川築堤工事"));
    EXPECT_EQ(reopened.m_info.StartDate.wMonth, 4);
}

TEST_F(NewProjectTest, WithoutMasterOrWorkTypeTheProjectHasNoCategoriesNorFolders)
{
    const QString photoDir = TestSandbox::NewFolder(QStringLiteral("photo"));
    CProjectStore store;
    ASSERT_TRUE(CreateNewProject(makeRequest(photoDir), &store));
    const QString folder = store.GetFolder(true);
    EXPECT_FALSE(CProfileFile(folder + kInfoFileName).HasSection(QStringLiteral("写真区分")));
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Comparing the whole listing also catches any visible leftover file or folder. The order
    // matters here: entryList sorts by name by default.
    EXPECT_EQ(entries, (QStringList{kInfoFileName, kPhotoDbName}));
}

TEST_F(NewProjectTest, FailedCreationsLeaveNothingBehindAndOverwriteNothing)
{
    const QString photoDir = TestSandbox::NewFolder(QStringLiteral("photo"));
    const QString archive = photoDir + QStringLiteral("2024年/");

    // A project that appeared meanwhile is not overwritten.
    {
        CMsgRecorder recorder;
        const QString existing = archive + QStringLiteral("渡良瀬川築堤工事/");
        // An information file alone is enough for the project to count as existing. Its unusual
        // content shows afterwards whether it was overwritten.
        ASSERT_TRUE(WriteBytes(existing + kInfoFileName, "[x]\r\n"));
        CProjectStore store;
        EXPECT_FALSE(CreateNewProject(makeRequest(photoDir), &store));
        EXPECT_EQ(recorder.LastText(), QStringLiteral("既に同じ工事写真ファイルが存在します。"));
        EXPECT_EQ(recorder.LastCaption(), QStringLiteral("工事写真ファイル作成"));
        EXPECT_EQ(ReadBytes(existing + kInfoFileName), QByteArray("[x]\r\n"));
        EXPECT_FALSE(store.m_bLoaded);
        // The archive has to go, since the next two cases demand that it does not exist after
        // their failure.
        QDir(archive).removeRecursively();
    }
    // Without the database template the creation fails and removes what it made.
    {
        CMsgRecorder recorder;
        const QString appDir = TestSandbox::NewFolder(QStringLiteral("app"));
        // The substitute program folder gets the information file but no database template, so the
        // creation fails at the database and not earlier.
        QFile::copy(AppPaths::ProgramDir() + kInfoFileName, appDir + kInfoFileName);
        const QByteArray saved = qgetenv("TOVIK_APP_DIR");
        TestSandbox::SetEnv("TOVIK_APP_DIR", appDir.toLocal8Bit());
        CProjectStore store;
        const bool created = CreateNewProject(makeRequest(photoDir), &store);
        // The variable is put back before any check, so that the rest of the run finds the usual
        // program folder again.
        TestSandbox::SetEnv("TOVIK_APP_DIR", saved);
        EXPECT_FALSE(created);
        EXPECT_EQ(recorder.LastText(), QStringLiteral("工事写真ファイルの作成に失敗しました。"));
        EXPECT_FALSE(QFileInfo::exists(archive));
    }
    // A name the file system cannot hold as a folder name.
    {
        CMsgRecorder recorder;
        NewProjectRequest request = makeRequest(photoDir);
        // That makes 270 bytes, above the 255 that common Linux file systems allow for one name,
        // although 90 characters alone would fit.
        request.projectName = QString(90, QChar(0x5DE5)); // 90 x 3 bytes in UTF-8
        CProjectStore store;
        EXPECT_FALSE(CreateNewProject(request, &store));
        EXPECT_EQ(recorder.Count(), 1);
        EXPECT_FALSE(QFileInfo::exists(archive));
    }
}
