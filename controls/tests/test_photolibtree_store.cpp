// The library tree over a real project: photo numbering by folder and the work types after moves.

#include "database.h"
#include "photolibtree.h"
#include "projectstore.h"
#include "sandbox.h"
#include "testfolders.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace TestFolders;

namespace {

_PHOTODATA Photo(const QString& name)
{
    _PHOTODATA photo;
    photo.FileName = name;
    return photo;
}

// A project folder made as the program makes one: the template database and an information file.
QString MakeProject(const QString& name)
{
    return TestSandbox::MakeProjectFolder(
        TestSandbox::NewFolder(QStringLiteral("lib")) + QStringLiteral("写真管理/") + name + '/', name);
}

} // namespace

TEST(PhotoLibTreeStore, NumbersPhotosByFolderDepthFirstSkippingTheBin)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("number"));
    for (const char* folder : {"b/b1", "a", "ごみ箱"})
        QDir(root).mkpath(QString::fromUtf8(folder));
    QFile(root + "b/dirinfo.dat").open(QIODevice::WriteOnly); // order 0 for b as well: a sorts first
    Touch(root + "P0000001.JPG");
    Touch(root + "a/P0000002.JPG");
    Touch(root + "b/b1/p0000003.jpg");
    Touch(root + "ごみ箱/P0000004.JPG");
    Touch(root + "a/unregistered.jpg");
    CPhotoLibTree tree;
    tree.LoadFolderTree(root, QString(), true);

    QList<_PHOTODATA> photos{Photo("P0000001.JPG"), Photo("P0000002.JPG"), Photo("P0000003.JPG"),
                             Photo("P0000004.JPG"), Photo("P0000005.JPG")};
    for (_PHOTODATA& photo : photos)
        photo.FolderOrder = -7;
    EXPECT_EQ(tree.NumberPhotosByFolder(tree.RootItem(), 1, photos), 5);
    // root 1, a 2, b 3, b1 4; the bin is skipped and a photo found nowhere keeps its number.
    EXPECT_EQ(photos[0].FolderOrder, 1);
    EXPECT_EQ(photos[1].FolderOrder, 2);
    EXPECT_EQ(photos[2].FolderOrder, 4);
    EXPECT_EQ(photos[3].FolderOrder, -7);
    EXPECT_EQ(photos[4].FolderOrder, -7);
}

TEST(PhotoLibTreeStore, MovingAFolderToAnotherDepthSavesItsPhotosWorkTypes)
{
    const QString project = MakeProject(QStringLiteral("県道改良"));
    ASSERT_FALSE(project.isEmpty());
    for (const char* folder : {"土工/掘削", "舗装"})
        QDir(project).mkpath(QString::fromUtf8(folder));
    Touch(project + QStringLiteral("土工/掘削/P0000001.JPG"));
    Touch(project + QStringLiteral("舗装/P0000002.JPG"));

    CProjectStore store;
    ASSERT_TRUE(store.Open(project, true, false));
    _PHOTODATA first = Photo(QStringLiteral("P0000001.JPG"));
    store.SetWorkTypesFromPath(QStringLiteral("土工/掘削/"), &first);
    ASSERT_TRUE(store.InsertPhoto(&first));
    _PHOTODATA second = Photo(QStringLiteral("P0000002.JPG"));
    store.SetWorkTypesFromPath(QStringLiteral("舗装/"), &second);
    ASSERT_TRUE(store.InsertPhoto(&second));
    store.Close();
    ASSERT_TRUE(store.Open(project, true, false));

    CPhotoLibTree tree;
    tree.m_pStore = &store;
    tree.LoadFolderTree(project, QString(), true);
    // 掘削 out of 土工: one level up.
    HTREEITEM dig = tree.FindItemByPath(tree.RootItem(), QStringLiteral("土工/掘削"));
    ASSERT_TRUE(tree.MoveFolder(dig, true, true));
    // 舗装 into 土工... its next sibling after the move is 土工 only when it stands before it: 掘削, 土工,
    // 舗装.
    HTREEITEM paving = tree.FindItemByPath(tree.RootItem(), QStringLiteral("舗装"));
    ASSERT_TRUE(tree.MoveFolder(paving, false, true)); // same level: no work-type change
    ASSERT_TRUE(tree.MoveFolder(paving, true, false)); // into 土工
    store.Close();

    ASSERT_TRUE(store.Open(project, true, false));
    const int dug = store.FindPhoto(QStringLiteral("P0000001.JPG"));
    const int paved = store.FindPhoto(QStringLiteral("P0000002.JPG"));
    ASSERT_GE(dug, 0);
    ASSERT_GE(paved, 0);
    EXPECT_EQ(store.Photos()[dug].WorkType, QStringLiteral("掘削"));
    EXPECT_EQ(store.Photos()[dug].WorkKind, QString());
    EXPECT_EQ(store.Photos()[paved].WorkType, QStringLiteral("土工"));
    EXPECT_EQ(store.Photos()[paved].WorkKind, QStringLiteral("舗装"));
    EXPECT_TRUE(QFileInfo::exists(project + QStringLiteral("土工/舗装/P0000002.JPG")));
}

TEST(PhotoLibTreeStore, TheStoreWalksTheTreeThroughItsFolderInterface)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("walk"));
    QDir(root).mkpath(QStringLiteral("a/a1"));
    QDir(root).mkpath(QStringLiteral("b"));
    CPhotoLibTree tree;
    tree.SetCheckBoxes(true);
    tree.LoadFolderTree(root, QString(), true);
    const CFolderTree& folders = tree;
    CFolderTree::Item a = folders.FirstChild(tree.RootItem());
    EXPECT_EQ(folders.ItemText(a), QStringLiteral("a"));
    EXPECT_EQ(folders.ItemText(folders.NextSibling(a)), QStringLiteral("b"));
    EXPECT_EQ(folders.Parent(a), tree.RootItem());
    EXPECT_EQ(folders.ItemFolderPath(folders.FirstChild(a)), root + QStringLiteral("a/a1/"));
    EXPECT_FALSE(folders.IsItemChecked(a));
    tree.RootItem()->child(0)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(folders.IsItemChecked(a));
    CFolderTree& writable = tree;
    writable.SetItemPhotoCount(a, 4);
    writable.SetStoredCheck(a, true);
    EXPECT_EQ(tree.GetItemPhotoCount(tree.RootItem()->child(0)), 4);
    EXPECT_EQ(tree.GetStoredCheck(tree.RootItem()->child(0)), 1);
}
