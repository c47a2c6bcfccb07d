// The folder commands' disk work: name rules, flattening a folder into a bin without losing a file,
// renaming a folder and the project folder with the store, and the backup's folder checks.

#include "codec.h"
#include "foldercommands.h"
#include "msgrecorder.h"
#include "projecttest.h"
#include "sandbox.h"
#include "testfolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using namespace FolderCommands;
using namespace TestFolders;

namespace {

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteText(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList FilesBelow(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

} // namespace

TEST(FolderCommands, NameRules)
{
    const struct
    {
        const char* name;
        NameCheck expected;
    } cases[] = {
        {"基礎工", NameCheck::Ok},         {"A 1〜2", NameCheck::Ok},   {"ごみ箱", NameCheck::RecycleBin},
        {"ゴミ箱", NameCheck::RecycleBin}, {"", NameCheck::Invalid},    {"a/b", NameCheck::Invalid},
        {"..", NameCheck::Invalid},        {"a.b", NameCheck::Invalid}, {"a\\b", NameCheck::Invalid},
        {"a:b", NameCheck::Invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckFolderName(QString::fromUtf8(c.name)), c.expected) << c.name;
}

TEST(FolderCommands, SiblingNamesCompareWithoutCase)
{
    const QString root = TestSandbox::NewFolder();
    MakeFolders(root, {"Kiso", "other"});
    EXPECT_TRUE(SiblingFolderExists(root, QStringLiteral("kiso")));
    EXPECT_TRUE(SiblingFolderExists(root, QStringLiteral("KISO")));
    EXPECT_FALSE(SiblingFolderExists(root, QStringLiteral("kiso2")));
    // A folder changing only the case of its own name does not clash with itself.
    EXPECT_FALSE(SiblingFolderExists(root, QStringLiteral("KISO"), root + QStringLiteral("Kiso/")));
    EXPECT_TRUE(SiblingFolderExists(root, QStringLiteral("OTHER"), root + QStringLiteral("Kiso")));
}

// Same names in the folder, its sub-folders and the bin all survive; caches and dot-folders stay behind.
TEST(FolderCommands, ContentsGoToBinWithoutLosingSameNames)
{
    const QString root = TestSandbox::NewFolder();
    const QString folder = root + QStringLiteral("工区/");
    const QString bin = root + QStringLiteral("ごみ箱/");
    WriteText(folder + "P0000001.JPG", "top");
    WriteText(folder + "zorpmage.tmb", "cache");
    WriteText(folder + "sankou.tmb", "cache");
    WriteText(folder + "a/P0000001.JPG", "in a");
    WriteText(folder + "a/deep/P0000001.JPG", "in deep");
    WriteText(folder + "b/memo.txt", "memo");
    WriteText(folder + ".hidden/keep.txt", "dot folder");
    WriteText(bin + "P0000001.JPG", "already in bin");

    QString failed;
    ASSERT_TRUE(MoveFolderContentsToBin(folder, bin, &failed)) << failed.toStdString();

    EXPECT_EQ(FilesBelow(bin), QStringList({"P0000001(1).JPG", "P0000001(2).JPG", "P0000001(3).JPG",
                                            "P0000001.JPG", "memo.txt"}));
    QStringList contents;
    for (const QString& name : FilesBelow(bin))
        contents << QString::fromUtf8(Read(bin + name));
    contents.sort();
    EXPECT_EQ(contents, QStringList({"already in bin", "in a", "in deep", "memo", "top"}));
    // What is left in the folder: the dot-folder's file only.
    EXPECT_EQ(FilesBelow(folder), QStringList({".hidden/keep.txt"}));
}

TEST(FolderCommands, FailedMoveStopsAndKeepsTheFile)
{
    const QString root = TestSandbox::NewFolder();
    const QString folder = root + QStringLiteral("f/");
    const QString bin = root + QStringLiteral("ごみ箱/");
    // A name of the longest length the bin holds already: its free name "…(1)" is too long to exist.
    const QString longName = QString(251, QLatin1Char('n')) + QStringLiteral(".jpg");
    WriteText(folder + "a.jpg", "a");
    WriteText(folder + longName, "long");
    WriteText(folder + "sub/y.jpg", "y");
    WriteText(bin + longName, "in bin");
    QString failed;
    EXPECT_FALSE(MoveFolderContentsToBin(folder, bin, &failed));
    EXPECT_EQ(failed, folder + longName);
    // The run stopped there: nothing is lost, the files not reached stay where they were.
    EXPECT_EQ(Read(folder + longName), "long");
    EXPECT_EQ(Read(bin + longName), "in bin");
    EXPECT_EQ(Read(bin + "a.jpg"), "a");
    EXPECT_EQ(Read(folder + "sub/y.jpg"), "y");
}

TEST(FolderCommands, FolderCopyChecks)
{
    const QString root = TestSandbox::NewFolder();
    MakeFolders(root, {"lib/a/b", "lib/x/lib", "backup"});
    const QString lib = root + "lib/";
    const struct
    {
        QString source, destination;
        CopyCheck expected;
    } cases[] = {
        {lib + "a", root + "backup", CopyCheck::Ok},
        {lib + "a/", lib + "a", CopyCheck::Same},
        {lib + "a", lib + "a/b", CopyCheck::DestinationInside},
        {lib + "a", lib + "a/new", CopyCheck::DestinationInside},
        {lib + "a/b", lib + "a", CopyCheck::SourceInside},
        {lib + "a", lib + "../lib/a/./b", CopyCheck::DestinationInside},
        // Folders above the source take the copy unless it lands on the source or a folder holding it.
        {lib + "a/b", root, CopyCheck::Ok},
        {lib + "a/b/", root + "lib/", CopyCheck::Ok},
        {lib + "a", lib, CopyCheck::SourceInside},
        {lib + "x/lib", root, CopyCheck::SourceInside},
        {lib + "x/lib", lib + "x/..", CopyCheck::Ok},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckFolderCopy(c.source, c.destination), c.expected)
            << c.source.toStdString() << " -> " << c.destination.toStdString();
}

class RenameFolderTest : public ProjectTest
{
};

TEST_F(RenameFolderTest, ProjectFolderTakesTheNewNameAndStaysOpen)
{
    OpenProject(QStringLiteral("旧工事"), QStringLiteral("src"), 1);
    _PHOTODATA record;
    ASSERT_GE(store.AddPhoto(source("a.jpg"), QStringLiteral("工区/"), 1, QString(), &record, 0), 0);
    const QString old = store.GetFolder(true);
    // The window hands over names in the form the information file keeps (〜 typed as U+301C is U+FF5E).
    const QString name = Sjis::ToCp932Forms(QStringLiteral("新工事〜1"));
    const QString renamed = lib + QStringLiteral("2006年/") + name;

    EXPECT_EQ(RenameFolder(&store, renamed, old, true), RenameResult::Renamed);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(store.m_bLoaded);
    EXPECT_EQ(store.GetFolder(true), renamed + '/');
    EXPECT_EQ(store.m_info.ProjectName, name);
    EXPECT_EQ(store.GetPhotoCount(), 1);
    // The information file carries the name, so the project opens again by it.
    store.Close();
    ASSERT_TRUE(store.Open(renamed, true, false));
    EXPECT_EQ(store.m_info.ProjectName, name);
}

TEST_F(RenameFolderTest, FailedProjectRenameOpensTheOldFolderAgain)
{
    OpenProject(QStringLiteral("工事A"), QStringLiteral("src"), 1);
    const QString old = store.GetFolder(true);
    // The name is taken by another folder.
    const QString taken = lib + QStringLiteral("2006年/工事B");
    QDir().mkpath(taken);
    CMsgRecorder person;
    EXPECT_EQ(RenameFolder(&store, taken, old, true), RenameResult::Failed);
    EXPECT_TRUE(store.m_bLoaded);
    EXPECT_EQ(store.GetFolder(true), old);
    EXPECT_EQ(store.m_info.ProjectName, QStringLiteral("工事A"));
}

TEST_F(RenameFolderTest, SubFolderRenameLeavesTheStoreOpenAndAllowsACaseChange)
{
    OpenProject(QStringLiteral("工事C"), QStringLiteral("src"), 1);
    const QString folder = store.GetFolder(true);
    QDir().mkpath(folder + "kiso");
    EXPECT_EQ(RenameFolder(&store, folder + "KISO", folder + "kiso/", false), RenameResult::Renamed);
    EXPECT_TRUE(QFileInfo(folder + "KISO").isDir());
    EXPECT_FALSE(QFileInfo::exists(folder + "kiso"));
    EXPECT_TRUE(store.m_bLoaded);
}

TEST_F(RenameFolderTest, ARenameKilledBeforeTheInformationFileFollowsIsRepairedAtTheNextOpen)
{
    OpenProject(QStringLiteral("改名前"), QStringLiteral("src"), 1);
    ASSERT_GE(store.AddPhoto(source("a.jpg"), QString(), 1, QString(), nullptr, 0), 0);
    const QString old = store.GetFolder(true);
    const QString renamed = lib + QStringLiteral("2006年/改名後");
    store.Close();

    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CProjectStore renaming;
        char c = 0;
        if (!renaming.Open(old, true, false) || write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1)
            _exit(1);
        RenameFolder(&renaming, renamed, old, true);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // The database is held, so the renaming program stops between the folder's new name and the
    // information file that should follow it; there it is killed.
    CDatabase holder;
    ASSERT_TRUE(holder.Open(old + kPhotoDbName, false));
    ASSERT_TRUE(holder.Execute(QStringLiteral("BEGIN EXCLUSIVE")));
    ASSERT_EQ(write(go[1], &c, 1), 1);
    for (int i = 0; i < 2000 && !QFileInfo(renamed).isDir(); ++i)
        QThread::msleep(10);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    holder.Execute(QStringLiteral("ROLLBACK"));
    holder.Close();
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        close(fd);
    ASSERT_TRUE(QFileInfo(renamed).isDir());
    _TOVIKINFO left;
    ASSERT_TRUE(CProjectStore::ReadInfoFile(renamed + '/' + kInfoFileName, &left));
    ASSERT_EQ(left.ProjectName, QStringLiteral("改名前")); // the state the kill left

    ASSERT_TRUE(store.Open(renamed, true, false));
    EXPECT_EQ(store.m_info.ProjectName, QStringLiteral("改名後"));
    EXPECT_EQ(store.GetPhotoCount(), 1);
    _TOVIKINFO repaired;
    ASSERT_TRUE(CProjectStore::ReadInfoFile(renamed + '/' + kInfoFileName, &repaired));
    EXPECT_EQ(repaired.ProjectName, QStringLiteral("改名後"));
    EXPECT_EQ(repaired.PhotoCount, 1);
    EXPECT_FALSE(QFileInfo::exists(renamed + '/' + kRenameMarkerName));
}

TEST_F(RenameFolderTest, AProjectTakesTheNameInTheFormItsInformationFileHolds)
{
    OpenProject(QStringLiteral("国道123号"), QStringLiteral("src"), 1);
    const QString old = store.GetFolder(true);
    // As a Linux input method types it: 〜 U+301C.
    const QString typed = lib + QStringLiteral("2006年/国道123号\u301C橋梁補修工事");
    ASSERT_EQ(RenameFolder(&store, typed, old, true), RenameResult::Renamed);
    const QString name = QStringLiteral("国道123号\uFF5E橋梁補修工事");
    EXPECT_EQ(store.GetFolder(true), lib + QStringLiteral("2006年/") + name + '/');
    EXPECT_EQ(store.m_info.ProjectName, name);
    EXPECT_TRUE(QFileInfo(lib + QStringLiteral("2006年/") + name).isDir());
    EXPECT_FALSE(QFileInfo::exists(typed));
    EXPECT_FALSE(QFileInfo::exists(store.GetFolder(true) + kRenameMarkerName));
}
