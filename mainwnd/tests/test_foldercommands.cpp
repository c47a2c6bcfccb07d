// The main window's folder commands on a real project: new, rename (the project folder too) and delete
// folder, emptying the bin, backup refusals and the manual, driven as a person drives them: the input
// box and the folder picker get typed answers, the questions scripted ones.

#include "codec.h"
#include "commandids.h"
#include "filehelpers.h"
#include "foldercommandhandler.h"
#include "inputbox.h"
#include "leftframe.h"
#include "mainframe.h"
#include "mainmenus.h"
#include "mainwndfixture.h"
#include "msgrecorder.h"
#include "photolibtree.h"
#include "pickeranswer.h"
#include "projectstore.h"
#include "qzimagelist.h"
#include "rightframe.h"
#include "settings.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Types the text into the next input box and presses OK (or cancels it with a null text).
void AnswerInputBox(const QString& text, QString* shownValue = nullptr)
{
    // Queue this before the command that opens the box. OnCommand blocks while the modal box is
    // up, so the zero timer fires inside the box's own event loop. If no box is open when it
    // fires, the cast gives null and the assertion fails.
    QTimer::singleShot(0, [text, shownValue] {
        auto* box = qobject_cast<CInputBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Read before the typed text replaces it, so the caller gets the value the box opened
        // with. The variable behind the pointer must live until the box closes.
        if (shownValue)
            *shownValue = box->Edit()->text();
        // Null and empty differ here: a null string cancels, while an empty but non-null one is
        // typed and accepted like other text.
        if (text.isNull()) {
            box->reject();
            return;
        }
        box->Edit()->setText(text);
        box->accept();
    });
}

// Paths of the files at any depth, relative to the given folder, so a file directly in it appears
// as its bare name. A folder that does not exist gives an empty list.
QStringList FilesBelow(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, so sorting keeps results such as first() and the printed
    // failure lists stable.
    names.sort();
    return names;
}

// Gives each test its own open project with four photos, three of them nested in 工区1, 工区1/a and
// 工区1/a/b and one in 工区2, shown in a real main window. Tests pick a folder with Select, script the
// answers, then send the command.
class FolderCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainWndFixture::InitProgram();
        g_appIni.AutoResize = 0;
        // The counter gives each test a fresh project name, so a project left behind by an earlier
        // test cannot collide with this one.
        m_name = QStringLiteral("フォルダ工事%1").arg(++s_counter);
        m_project = MainWndFixture::MakeProject(m_name);
        ASSERT_FALSE(m_project.isEmpty());
        ASSERT_TRUE(m_store.Open(m_project, 1, 0));
        MainWndFixture::AddPhotos(m_store, {{"工区1/", "一", "", 60, 40},
                                            {"工区1/a/", "二", "", 60, 40},
                                            {"工区1/a/b/", "三", "", 60, 40},
                                            {"工区2/", "四", "", 60, 40}});
        // The frame works on the fixture's store through a pointer, so the project is opened and
        // filled before the frame is built.
        m_frame = std::make_unique<CMainFrame>(&m_store);
        ASSERT_TRUE(m_frame->LoadFrame());
        m_frame->show();
        QApplication::processEvents();
        m_frame->m_pLeftFrame->FillTrees();
    }

    void TearDown() override
    {
        // The frame goes before the store is closed, because it holds a pointer to that store.
        m_frame.reset();
        m_store.Close();
    }

    CPhotoLibTree& Library() { return m_frame->m_pLeftFrame->m_treeLibrary; }

    // Makes a library folder current, with an empty path meaning the project root. The assertion
    // leaves just this helper, so after a failed lookup the calling test runs on with the old
    // selection.
    void Select(const QString& relative)
    {
        QTreeWidgetItem* item = relative.isEmpty() ? Library().RootItem()
                                                   : Library().FindItemByPath(Library().RootItem(), relative);
        ASSERT_NE(item, nullptr) << relative.toStdString();
        Library().setCurrentItem(item);
        // Lets events queued by the selection change run before a command relies on it.
        QApplication::processEvents();
    }

    // Names of the direct subfolders in tree order. An unknown path gives an empty list, because
    // the loop condition checks the item first.
    QStringList Children(const QString& relative)
    {
        QTreeWidgetItem* item = relative.isEmpty() ? Library().RootItem()
                                                   : Library().FindItemByPath(Library().RootItem(), relative);
        QStringList names;
        for (int i = 0; item && i < item->childCount(); ++i)
            names << item->child(i)->text(0);
        return names;
    }

    // Static because googletest builds a new fixture object for each test. During a test it holds
    // that test's number, which some tests reuse in names of their own.
    static int s_counter;
    // The path in m_project ends in a separator, so tests append relative paths directly. It is
    // not updated when a test renames the project.
    QString m_name, m_project;
    CProjectStore m_store;
    std::unique_ptr<CMainFrame> m_frame;
};
int FolderCommandsTest::s_counter = 0;

} // namespace

TEST_F(FolderCommandsTest, NewFolderRefusesBinNamesBadNamesAndExistingNames)
{
    // This folder already holds "a", which is what makes the typed "A" below a taken name: the
    // comparison ignores case.
    Select(QStringLiteral("工区1/"));
    const struct
    {
        const char* typed;
        const char* message; // null: created
    } cases[] = {
        {"ごみ箱", "「ごみ箱」を作成する事はできません。"},
        {"ゴミ箱", "「ごみ箱」を作成する事はできません。"},
        {"a.b", "ファイル名には以下の文字は使用できません。\n\\/:.,;?\"<>|'"},
        {"A", "既に同一のフォルダ名が存在します。"},
        {"①", nullptr}, // CP932 holds it
        {"杭〜打", nullptr},
    };
    for (const auto& c : cases) {
        CMsgRecorder person;
        // The answer has to be waiting before OnCommand, which does not return until the box is
        // closed.
        AnswerInputBox(QString::fromUtf8(c.typed));
        m_frame->OnCommand(ID_FOLDER_NEW);
        if (c.message) {
            EXPECT_EQ(person.LastText(), QString::fromUtf8(c.message)) << c.typed;
            EXPECT_EQ(person.LastCaption(), QStringLiteral("フォルダ作成"));
        } else {
            EXPECT_EQ(person.Count(), 0) << c.typed << ": " << person.LastText().toStdString();
        }
        // Selects the parent again so that the next name is tried in 工区1, whatever the last
        // command left selected.
        Select(QStringLiteral("工区1/"));
    }
    // The typed wave dash is kept in the form the project's files use.
    const QString wave = Sjis::ToCp932Forms(QStringLiteral("杭〜打"));
    // Three names remain: the original "a" and the two accepted ones. The refused names must have
    // left nothing in the tree.
    EXPECT_EQ(Children(QStringLiteral("工区1/")), QStringList({"a", "①", wave}));
    EXPECT_TRUE(QFileInfo(m_project + QStringLiteral("工区1/") + wave).isDir());
    EXPECT_FALSE(QFileInfo::exists(m_project + QStringLiteral("工区1/ごみ箱")));

    // Nothing is made inside the bin.
    CMsgRecorder person;
    // The bin is made directly on disk, so RefreshAll is needed before the tree has an item to
    // select.
    QDir().mkpath(m_store.GetRecycleFolder());
    m_frame->RefreshAll();
    Select(QStringLiteral("ごみ箱/"));
    // No input box answer is queued, so the refusal has to come before a name is asked for.
    m_frame->OnCommand(ID_FOLDER_NEW);
    EXPECT_EQ(person.LastText(), QStringLiteral("ごみ箱に新しいフォルダは作成できません。"));
}

TEST_F(FolderCommandsTest, RenamingTheRootRenamesTheProjectAndKeepsItOpen)
{
    Select(QStringLiteral(""));
    CMsgRecorder person;
    QString shown;
    // The wave dash makes the typed name differ from its stored form, so the checks below compare
    // with the converted name.
    const QString typed = QStringLiteral("改名〜工事%1").arg(s_counter);
    AnswerInputBox(typed, &shown);
    m_frame->OnCommand(ID_FOLDER_RENAME);
    EXPECT_EQ(person.Count(), 0) << person.LastText().toStdString();
    // The box opens with the current project name filled in.
    EXPECT_EQ(shown, m_name);
    const QString name = Sjis::ToCp932Forms(typed);
    ASSERT_TRUE(m_store.m_bLoaded);
    EXPECT_EQ(m_store.m_info.ProjectName, name);
    EXPECT_EQ(GetPathFileName(QDir::cleanPath(m_store.GetFolder(1))), name);
    // m_project still holds the old path, which must be gone: the folder was moved and not copied.
    EXPECT_FALSE(QFileInfo::exists(m_project));
    // The tree root and the store must agree on the new path, since folder lookups start from the
    // root.
    EXPECT_EQ(Library().RootPath(), m_store.GetFolder(1));
    EXPECT_TRUE(m_frame->windowTitle().contains(name));
    EXPECT_EQ(m_store.GetPhotoCount(), 4);
    // The tree under the new root is the old one.
    EXPECT_EQ(Children(QString()), QStringList({"工区1", "工区2", "ごみ箱"}));
}

TEST_F(FolderCommandsTest, RenameRefusesTakenNamesAndAllowsACaseChange)
{
    Select(QStringLiteral("工区1/a/"));
    {
        CMsgRecorder person;
        // Made on disk without a RefreshAll, and differing from the typed "other" just in case, so
        // this name counts as taken although the spelling is not identical.
        QDir().mkpath(m_project + QStringLiteral("工区1/Other"));
        AnswerInputBox(QStringLiteral("other"));
        m_frame->OnCommand(ID_FOLDER_RENAME);
        EXPECT_EQ(person.LastText(), QStringLiteral("既に同一のフォルダ名が存在します。"));
    }
    CMsgRecorder person;
    // "A" matches the selected folder "a" when case is ignored, so the check for taken names must
    // not count the folder being renamed.
    AnswerInputBox(QStringLiteral("A"));
    m_frame->OnCommand(ID_FOLDER_RENAME);
    EXPECT_EQ(person.Count(), 0) << person.LastText().toStdString();
    // The subfolder b has to move along with its renamed parent.
    EXPECT_TRUE(QFileInfo(m_project + QStringLiteral("工区1/A/b")).isDir());
    EXPECT_EQ(Library().currentItem()->text(0), QStringLiteral("A"));
    // The bin keeps its name.
    QDir().mkpath(m_store.GetRecycleFolder());
    m_frame->RefreshAll();
    Select(QStringLiteral("ごみ箱/"));
    m_frame->OnCommand(ID_FOLDER_RENAME);
    EXPECT_EQ(person.LastText(), QStringLiteral("「ごみ箱」は変更できません。"));
}

// Moving a folder tree into the bin brings files from several levels together, so equal names must
// be numbered and not overwritten.
TEST_F(FolderCommandsTest, DeletingAFolderHandsEverySameNamedFileToTheBin)
{
    // Three photos with one file name each in their own folder level, plus an outside file of that name.
    const QString folder = m_project + QStringLiteral("工区1/");
    const QString name = m_store.Photos().at(0).FileName;
    // The copies put the same two names into both a and a/b. With the three photos that makes 3 +
    // 4 = 7 pictures below 工区1.
    QFile::copy(folder + name, folder + QStringLiteral("a/") + name + QStringLiteral(".jpg"));
    QFile::copy(folder + name, folder + QStringLiteral("a/b/") + name + QStringLiteral(".jpg"));
    QFile::copy(folder + name, folder + QStringLiteral("a/") + QStringLiteral("copy.jpg"));
    QFile::copy(folder + name, folder + QStringLiteral("a/b/") + QStringLiteral("copy.jpg"));
    const int before = FilesBelow(folder).filter(QRegularExpression(QStringLiteral("\\.(jpg|JPG)$"))).size();

    Select(QStringLiteral("工区1/"));
    CMsgRecorder person;
    person.Answer(IDNO);
    m_frame->OnCommand(ID_FOLDER_DELETE);
    ASSERT_EQ(person.Count(), 1);
    // The second button is the default, so pressing Enter without reading does not delete the
    // folder.
    EXPECT_EQ(person.Messages().first().type & MB_DEFBUTTON2, MB_DEFBUTTON2);
    EXPECT_TRUE(QFileInfo(folder).isDir());

    person.Answer(IDYES);
    m_frame->OnCommand(ID_FOLDER_DELETE);
    EXPECT_FALSE(QFileInfo::exists(folder));
    const QStringList inBin = FilesBelow(m_store.GetRecycleFolder());
    // An equal count shows that no picture was lost to a name clash. Of the two copy.jpg files,
    // one keeps its name and the other becomes copy(1).jpg.
    EXPECT_EQ(inBin.filter(QRegularExpression(QStringLiteral("\\.(jpg|JPG)$"))).size(), before);
    EXPECT_TRUE(inBin.contains(QStringLiteral("copy(1).jpg")));
    EXPECT_EQ(Children(QString()), QStringList({"工区2", "ごみ箱"}));

    // The root and the bin stay.
    Select(QString());
    m_frame->OnCommand(ID_FOLDER_DELETE);
    EXPECT_EQ(person.LastText(), QStringLiteral("工事名を削除する事はできません。"));
    Select(QStringLiteral("ごみ箱/"));
    m_frame->OnCommand(ID_FOLDER_DELETE);
    EXPECT_EQ(person.LastText(), QStringLiteral("ごみ箱は削除できません。"));
}

TEST_F(FolderCommandsTest, EmptyingTheBinAsksFirstAndRemovesItsPhotos)
{
    Select(QStringLiteral("工区2/"));
    CMsgRecorder person;
    person.Answer(IDYES);
    m_frame->OnCommand(ID_FOLDER_DELETE);
    // Deleting a folder moves its photo and keeps the record, so the count stays at 4 until the
    // bin is emptied.
    ASSERT_EQ(m_store.GetPhotoCount(), 4); // the photo went to the bin with its record
    m_frame->RefreshAll();
    Select(QStringLiteral("ごみ箱/"));
    ASSERT_EQ(FilesBelow(m_store.GetRecycleFolder()).filter(QStringLiteral(".JPG")).size(), 1);

    person.Answer(IDNO);
    m_frame->OnCommand(ID_FOLDER_EMPTY_BIN);
    EXPECT_EQ(person.LastCaption(), QStringLiteral("ごみ箱を空にする"));
    EXPECT_EQ(m_store.GetPhotoCount(), 4);

    person.Answer(IDYES);
    m_frame->OnCommand(ID_FOLDER_EMPTY_BIN);
    // Emptying removes the record together with the file: 4 photos less the one from 工区2 leaves 3.
    EXPECT_EQ(m_store.GetPhotoCount(), 3);
    EXPECT_TRUE(FilesBelow(m_store.GetRecycleFolder()).filter(QStringLiteral(".JPG")).isEmpty());

    // Elsewhere the command does nothing.
    const qsizetype asked = person.Count();
    Select(QStringLiteral("工区1/"));
    m_frame->OnCommand(ID_FOLDER_EMPTY_BIN);
    // An unchanged message count proves that outside the bin there is neither a question nor a
    // refusal.
    EXPECT_EQ(person.Count(), asked);
}

TEST_F(FolderCommandsTest, BackupRefusesACopyIntoItself)
{
    Select(QStringLiteral("工区1/"));
    CMsgRecorder person;
    person.Answer(IDYES);
    // The chosen target lies inside the folder being backed up, so the copy would end up within
    // its own source.
    AnswerFolderPicker(m_project + QStringLiteral("工区1/a"));
    m_frame->OnCommand(ID_FILE_BACKUP);
    EXPECT_EQ(person.Messages().value(0).text,
              QStringLiteral("指定のライブラリフォルダをバックアップしますか？\n\n「フォトライブラリ/工区1」"
                             "\n以下全てのフォトライブラリ"));
    EXPECT_EQ(person.LastCaption(), QStringLiteral("バックアップ"));
    EXPECT_TRUE(person.LastText().contains(QStringLiteral("バックアップできません")));
    EXPECT_FALSE(QFileInfo::exists(m_project + QStringLiteral("工区1/a/工区1")));

    // A folder elsewhere takes the copy.
    const QString target = TestSandbox::NewFolder(QStringLiteral("backup"));
    person.Answer(IDYES);
    AnswerFolderPicker(target);
    m_frame->OnCommand(ID_FILE_BACKUP);
    // The copy keeps the folder's name below the target and takes the nested levels too, hence
    // three photos from 工区1, a and b.
    EXPECT_EQ(FilesBelow(target + QStringLiteral("工区1")).filter(QStringLiteral(".JPG")).size(), 3)
        << person.LastText().toStdString() << FilesBelow(target).join(',').toStdString();
}

TEST_F(FolderCommandsTest, BackupAndRestoreRunFromTheLibraryMenuAndAskAtMostOnce)
{
    // Both sit in the library tab's File menu; the other tabs grey them.
    for (int id : {ID_FILE_BACKUP, ID_FOLDER_RESTORE}) {
        QAction* item = FindCommand(m_frame->menuBar(), id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(m_frame->IsCommandEnabled(id)) << id;
        m_frame->m_pLeftFrame->SetTab(1);
        EXPECT_FALSE(m_frame->IsCommandEnabled(id)) << id;
        // Back to the library tab, because the next command is first expected to be enabled.
        m_frame->m_pLeftFrame->SetTab(0);
    }
    Select(QStringLiteral("工区2/"));
    const QString target = TestSandbox::NewFolder(QStringLiteral("backup"));
    CMsgRecorder person;
    // A second backup into the same place asks nothing about the files already there.
    for (int run = 0; run < 2; ++run) {
        // Clearing makes the count below cover this run alone: one question at the start and one
        // completion message.
        person.Clear();
        person.Answer(IDYES);
        AnswerFolderPicker(target);
        m_frame->OnCommand(ID_FILE_BACKUP);
        ASSERT_EQ(person.Count(), 2) << person.LastText().toStdString();
        EXPECT_EQ(person.LastText(), QStringLiteral("バックアップ完了しました。"));
    }
    // 工区2 has one photo, so two files after two runs mean the second backup added its copy beside
    // the first instead of replacing it.
    EXPECT_EQ(FilesBelow(target + QStringLiteral("工区2")).filter(QStringLiteral(".JPG")).size(), 2);

    // The restore asks once for all the files it would replace.
    const QStringList photos = FilesBelow(m_project + QStringLiteral("工区2")).filter(QStringLiteral(".JPG"));
    ASSERT_EQ(photos.size(), 1);
    const QString photo = m_project + QStringLiteral("工区2/") + photos.first();
    // The same extra file on both sides gives the restore one more file to replace, which would
    // show up as another question if it asked per file.
    ASSERT_TRUE(QFile::copy(photo, m_project + QStringLiteral("工区2/copy.JPG")));
    ASSERT_TRUE(QFile::copy(photo, target + QStringLiteral("工区2/copy.JPG")));
    person.Clear();
    person.Answer({IDYES, IDYES});
    AnswerFolderPicker(target + QStringLiteral("工区2"));
    m_frame->OnCommand(ID_FOLDER_RESTORE);
    // Three messages in all: the opening question, a single replace question and the completion
    // message.
    ASSERT_EQ(person.Count(), 3) << person.LastText().toStdString();
    EXPECT_TRUE(person.Messages().at(1).text.contains(QStringLiteral("置き換えますか")));
    EXPECT_EQ(person.LastText(), QStringLiteral("バックアップ復元完了しました。"));
}

TEST_F(FolderCommandsTest, TheUnsortedBinShowsWhatWasDeletedAndEmpties)
{
    // The unsorted folder comes from the settings and not from the project, so the counter keeps
    // this test's names apart from those of others.
    const QString folder = g_appIni.UnsortedDir + QStringLiteral("現場%1/").arg(s_counter);
    const QString name = QStringLiteral("捨てる%1.jpg").arg(s_counter);
    MainWndFixture::WriteJpeg(folder, name, 60, 40);
    m_frame->m_pLeftFrame->FillTrees();
    m_frame->m_pLeftFrame->SetTab(1);
    CPhotoLibTree& tree = m_frame->m_pLeftFrame->m_treeUnsorted;
    auto select = [&](const QString& relative) {
        QTreeWidgetItem* item = tree.FindItemByPath(tree.RootItem(), relative);
        ASSERT_NE(item, nullptr) << relative.toStdString();
        tree.setCurrentItem(item);
        QApplication::processEvents();
    };
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    // An assertion inside the lambda ends just the lambda; this wrapper stops the test as well,
    // before it acts on the wrong folder.
    ASSERT_NO_FATAL_FAILURE(select(QStringLiteral("現場%1/").arg(s_counter)));
    ASSERT_EQ(list.GetItemCount(), 1);
    list.SetCurSel(0, 1);
    CMsgRecorder person;
    person.Answer(IDYES);
    m_frame->OnCommand(ID_PHOTO_DELETE);
    // The deleted file lands directly in the bin under its own name, without the 現場 folder it came
    // from.
    const QString binned = g_appIni.UnsortedDir + QStringLiteral("ごみ箱/") + name;
    ASSERT_TRUE(QFileInfo::exists(binned));

    // The bin is a folder of the tree: its files are listed, and emptying it removes them.
    ASSERT_NO_FATAL_FAILURE(select(QStringLiteral("ごみ箱/")));
    // Looked up by path and not by position, since the bin may hold other files too.
    EXPECT_GE(list.FindItem(binned), 0);
    person.Answer(IDYES);
    m_frame->OnCommand(ID_FOLDER_EMPTY_BIN);
    EXPECT_FALSE(QFileInfo::exists(binned));
    // The list must drop the entry as well as the disk, with -1 meaning not found.
    EXPECT_EQ(list.FindItem(binned), -1);
}

TEST_F(FolderCommandsTest, TheManualWithoutAPdfViewerSaysSo)
{
    // A desktop without its opener: no program is there to show the manual.
    const QByteArray path = qgetenv("PATH");
    // PATH now points at an empty folder, so a lookup of a program by name finds nothing.
    TestSandbox::SetEnv("PATH", TestSandbox::NewFolder(QStringLiteral("nobin")).toLocal8Bit());
    CMsgRecorder person;
    m_frame->OnCommand(ID_HELP_MANUAL);
    // Restored before the assertions, because a failed ASSERT returns at once and would leave
    // later tests with the empty PATH.
    TestSandbox::SetEnv("PATH", path);
    ASSERT_EQ(person.Count(), 1);
    EXPECT_TRUE(person.LastText().startsWith(QStringLiteral("マニュアルを表示できませんでした。")))
        << person.LastText().toStdString();
}
