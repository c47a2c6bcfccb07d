/*
 * These tests run the folder tree against real folders in a sandbox and check that tree and disk
 * agree. Most of them build folders and order files, load the tree, change it and compare its
 * paths with those of a second tree freshly loaded from the same root. Order numbers live in a
 * small file inside a folder, so a wrong number shows up as a different order after the reload.
 * The drop tests pass files in directly or through Qt events and read the outcome from the pending
 * imports, the signal and the selection. Pending imports and settings are globals shared between
 * tests, so the tests that need them set them up first.
 */
#include "dragorigin.h"
#include "folderorderfile.h"
#include "msgrecorder.h"
#include "pendingimports.h"
#include "photolibtree.h"
#include "sandbox.h"
#include "settings.h"
#include "testfolders.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>
#include <gtest/gtest.h>

using namespace TestFolders;

namespace {

// Every item as its relative path, in tree order.
void Walk(const CPhotoLibTree& tree, HTREEITEM item, QStringList* out)
{
    // Relative paths end in a slash and the root's own is empty, so a loaded tree gives a list
    // that starts with an empty string.
    out->append(tree.ItemPath(item, false));
    for (int i = 0; i < item->childCount(); ++i)
        Walk(tree, item->child(i), out);
}

QStringList Shape(const CPhotoLibTree& tree)
{
    QStringList shape;
    // A tree without a root gives an empty list, which differs from the one empty string of a root
    // without children.
    if (tree.RootItem())
        Walk(tree, tree.RootItem(), &shape);
    return shape;
}

QStringList LibTreeChildNames(HTREEITEM item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names.append(item->child(i)->text(0));
    return names;
}

// The tree as a fresh load from the disk shows it.
QStringList ShapeOnDisk(const QString& root)
{
    CPhotoLibTree fresh;
    // The load always asks for the recycle bin. A tree loaded without it has one entry less at the
    // end, which a caller must allow for when comparing.
    fresh.LoadFolderTree(root, QString(), true);
    return Shape(fresh);
}

} // namespace

TEST(PhotoLibTree, LoadsFoldersInTheUsersOrderWithTheBinLast)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("工事"));
    MakeFolders(root, {"B", "A", "C", ".hidden", "A/x", "A/Y", "A/z"});
    // Only C has a number. A and B count as 0 and come first, sorted by name among themselves.
    WriteOrder(root + "C", 1);
    CPhotoLibTree tree;
    tree.LoadFolderTree(root, QString(), true);
    HTREEITEM top = tree.RootItem();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->text(0), QDir(root).dirName());
    EXPECT_EQ(LibTreeChildNames(top), (QStringList{"A", "B", "C", "ごみ箱"}));
    EXPECT_EQ(LibTreeChildNames(top->child(0)), (QStringList{"x", "Y", "z"})); // names without regard to case
    // The test never made this folder: loading with the bin requested creates it on disk.
    EXPECT_TRUE(QFileInfo(root + "ごみ箱").isDir());
    EXPECT_TRUE(tree.IsRecycleBin(top->child(3)));
    EXPECT_EQ(tree.GetItemOrder(top->child(3)), CPhotoLibTree::kRecycleBinOrder);
    EXPECT_EQ(tree.currentItem(), top); // nothing asked for: the root is selected

    WriteOrder(root + "A", 5);
    // The folder to select is found although the case differs and the closing slash is missing;
    // the path read back has the spelling on disk. With A now at 5, the order is B (0), C (1), A
    // (5).
    tree.LoadFolderTree(root, QStringLiteral("a/y"), true);
    EXPECT_EQ(LibTreeChildNames(tree.RootItem()), (QStringList{"B", "C", "A", "ごみ箱"}));
    QString selected;
    EXPECT_TRUE(tree.GetSelectedPath(&selected, false));
    EXPECT_EQ(selected, QStringLiteral("A/Y/"));
    EXPECT_TRUE(tree.GetSelectedPath(&selected, true));
    EXPECT_EQ(selected, root + QStringLiteral("A/Y/"));

    // Only the low 16 bits of an order count.
    WriteOrder(root + "A", 65537);
    tree.LoadFolderTree(root, QStringLiteral("ごみ箱/"), true);
    // 65537 is 0x10001, so its low 16 bits are 1. That ties A with C, and the name puts A first.
    EXPECT_EQ(LibTreeChildNames(tree.RootItem()), (QStringList{"B", "A", "C", "ごみ箱"}));
    EXPECT_TRUE(tree.IsRecycleBin(tree.currentItem()));

    // The bin's folder still exists on disk, but without the request it is neither listed nor
    // shown as an ordinary folder.
    tree.LoadFolderTree(root, QString(), false);
    EXPECT_EQ(LibTreeChildNames(tree.RootItem()), (QStringList{"B", "A", "C"}));
    // The file system root is not accepted as a library, and the refused load also removes the
    // items shown before.
    tree.LoadFolderTree(QStringLiteral("/"), QString(), true);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST(PhotoLibTree, PathsAndLookups)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("paths"));
    MakeFolders(root, {"施工/基礎", "施工/上部"});
    CPhotoLibTree tree;
    tree.LoadFolderTree(root, QString(), true);
    // The path is given without its closing slash, while the lookup of the bin further down has
    // one; both forms are found.
    HTREEITEM found = tree.FindItemByPath(tree.RootItem(), QStringLiteral("施工/上部"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(tree.ItemPath(found, false), QStringLiteral("施工/上部/"));
    EXPECT_EQ(tree.ItemPath(found, true), root + QStringLiteral("施工/上部/"));
    EXPECT_EQ(tree.ItemPath(tree.RootItem(), false), QString());
    EXPECT_EQ(tree.ItemPath(tree.RootItem(), true), root);
    // A folder's own name is not enough: the path is followed level by level from the item given,
    // and this folder sits one level deeper.
    EXPECT_EQ(tree.FindItemByPath(tree.RootItem(), QStringLiteral("上部")), nullptr);
    EXPECT_EQ(tree.FindItemByPath(tree.RootItem(), QStringLiteral("ごみ箱/")), tree.RootItem()->child(1));
}

TEST(PhotoLibTree, NewFolderTakesTheOrderAfterItsPreviousSibling)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("insert"));
    MakeFolders(root, {"a", "b", "b/first"});
    WriteOrder(root + "b", 7);
    CPhotoLibTree tree;
    tree.LoadFolderTree(root, QString(), false);
    HTREEITEM top = tree.RootItem();

    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("c")));
    // With no previous sibling passed, the folder goes after the last child. That is b with order
    // 7, so the new one gets 8, and the number is written into its folder at once.
    HTREEITEM added = tree.InsertFolderItem(QStringLiteral("c"), top);
    EXPECT_EQ(tree.GetItemOrder(added), 8);
    EXPECT_EQ(OrderBytes(root + "c"), QByteArray("8\r\n"));

    // A first child gets no record and no file.
    HTREEITEM a = top->child(0);
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("a/new")));
    // With no sibling before it there is no number to continue from. The folder then counts as 0,
    // which is also how a reload reads a folder without a file.
    HTREEITEM first = tree.InsertFolderItem(QStringLiteral("new"), a);
    EXPECT_FALSE(tree.HasItemRecord(first));
    EXPECT_FALSE(QFileInfo::exists(root + "a/new/dirinfo.dat"));
    // The reload lists the bin as its last entry while this tree was loaded without it, so the
    // longer list is cut to the same length before comparing.
    EXPECT_EQ(Shape(tree), ShapeOnDisk(root).mid(0, Shape(tree).size()));
}

TEST(PhotoLibTree, NewFolderAppendedUnderTheRootStaysBeforeTheBin)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("binlast"));
    MakeFolders(root, {"a", "b"});
    WriteOrder(root + "b", 3);
    CPhotoLibTree tree;
    tree.LoadFolderTree(root, QString(), true);
    HTREEITEM top = tree.RootItem();
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("c")));
    // The bin itself is passed as the previous sibling. The folder must still land before it, and
    // its number must continue from b, 3 + 1 = 4, and not from the bin's special order.
    HTREEITEM added = tree.InsertFolderItem(QStringLiteral("c"), top, top->child(top->childCount() - 1));
    EXPECT_EQ(LibTreeChildNames(top), (QStringList{"a", "b", "c", "ごみ箱"}));
    EXPECT_EQ(tree.GetItemOrder(added), 4);
    EXPECT_EQ(OrderBytes(root + "c"), QByteArray("4\r\n"));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("ごみ箱/dirinfo.dat")));
    EXPECT_EQ(Shape(tree), ShapeOnDisk(root));
}

TEST(PhotoLibTree, CreateRenameDeleteKeepDiskAndTreeAlike)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("crud"));
    MakeFolders(root, {"one", "two"});
    CPhotoLibTree tree;
    tree.LoadFolderTree(root, QString(), true);
    HTREEITEM top = tree.RootItem();

    // Create, as the main window does: the folder, then the item after the last folder.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("two/three")));
    // The item is kept and used through the rename and up to the delete, which works because
    // renaming only changes its text.
    HTREEITEM two = tree.FindItemByPath(top, QStringLiteral("two/"));
    tree.InsertFolderItem(QStringLiteral("three"), two);
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("four")));
    // "one" and "two" have no order file and count as 0. "four" needs a higher number on disk, or
    // a reload would sort it by name to the front.
    tree.InsertFolderItem(QStringLiteral("four"), top, top->child(1));
    EXPECT_EQ(LibTreeChildNames(top), (QStringList{"one", "two", "four", "ごみ箱"}));
    EXPECT_EQ(Shape(tree), ShapeOnDisk(root));

    // Rename: the folder, then the item's text.
    ASSERT_TRUE(QDir(root).rename(QStringLiteral("two"), QStringLiteral("二")));
    // Paths are put together from the item texts, so this single change also corrects the path of
    // the child. The folder on disk has to be renamed by the caller; setting the text doesn't do
    // it.
    two->setText(0, QStringLiteral("二"));
    EXPECT_EQ(tree.ItemPath(two->child(0), true), root + QStringLiteral("二/three/"));
    EXPECT_EQ(Shape(tree), ShapeOnDisk(root));

    // Delete: the folder, then the item with its subtree.
    ASSERT_TRUE(QDir(root + QStringLiteral("二")).removeRecursively());
    tree.DeleteFolderItem(two);
    EXPECT_EQ(Shape(tree), ShapeOnDisk(root));
    EXPECT_EQ(LibTreeChildNames(top), (QStringList{"one", "four", "ごみ箱"}));
}

TEST(PhotoLibTree, MoveTable)
{
    // The two flags give four moves. Without intoOrOut the folder changes places with the sibling
    // above or below. With it, up takes the folder out of its parent and puts it just before that
    // parent, and down makes it the last child of the next sibling. For example "b/b2" out of its
    // parent gives a, b2, b, c.
    struct Case
    {
        const char* name;
        const char* item;
        bool intoOrOut;
        bool up;
        bool moved;
        QStringList shape; // the children of the root, then of "b", after the move
        QStringList bChildren;
    } cases[] = {
        {"first up", "a", false, true, false, {"a", "b", "c", "ごみ箱"}, {"b1", "b2"}},
        {"last down stops at the bin", "c", false, false, false, {"a", "b", "c", "ごみ箱"}, {"b1", "b2"}},
        {"top level out", "a", true, true, false, {"a", "b", "c", "ごみ箱"}, {"b1", "b2"}},
        {"down", "a", false, false, true, {"b", "a", "c", "ごみ箱"}, {"b1", "b2"}},
        {"up", "c", false, true, true, {"a", "c", "b", "ごみ箱"}, {"b1", "b2"}},
        {"into next sibling", "a", true, false, true, {"b", "c", "ごみ箱"}, {"b1", "b2", "a"}},
        {"out of parent", "b/b2", true, true, true, {"a", "b2", "b", "c", "ごみ箱"}, {"b1"}},
        {"into the bin refused", "c", true, false, false, {"a", "b", "c", "ごみ箱"}, {"b1", "b2"}},
    };
    for (const Case& c : cases) {
        const QString root = TestSandbox::NewFolder(QStringLiteral("move"));
        // A successful move changes the folders on disk, so each case builds its own library.
        MakeMoveLibrary(root);
        CMsgRecorder messages;
        CPhotoLibTree tree;
        tree.LoadFolderTree(root, QString(), true);
        HTREEITEM item = tree.FindItemByPath(tree.RootItem(), QString::fromUtf8(c.item));
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(bool(tree.MoveFolder(item, c.intoOrOut, c.up)), c.moved) << c.name;
        // A move that has nowhere to go, such as the first folder up, is refused silently; a
        // message is only for a failure on disk.
        EXPECT_EQ(messages.Count(), 0) << c.name;
        HTREEITEM top = tree.RootItem();
        EXPECT_EQ(LibTreeChildNames(top), c.shape) << c.name;
        HTREEITEM b = tree.FindItemByPath(top, QStringLiteral("b"));
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(LibTreeChildNames(b), c.bChildren) << c.name;
        if (c.moved) {
            // The item pointer stays valid across a move, also to another parent, and the moved
            // folder ends up selected.
            EXPECT_EQ(tree.currentItem(), item) << c.name;
        }
        // The disk agrees: a fresh load shows the same tree, and the moved folder kept its contents.
        EXPECT_EQ(Shape(tree), ShapeOnDisk(root)) << c.name;
        // The picture's folder has moved along in the "into next sibling" case, where it is found
        // under b; in the others it is still under a.
        HTREEITEM a1 = tree.FindItemByPath(top, QStringLiteral("a/a1"));
        if (!a1)
            a1 = tree.FindItemByPath(top, QStringLiteral("b/a/a1"));
        ASSERT_NE(a1, nullptr) << c.name;
        EXPECT_TRUE(QFileInfo::exists(tree.ItemPath(a1, true) + "P0000001.JPG")) << c.name;
    }
}

TEST(PhotoLibTree, MoveIntoSiblingRenumbersItsChildren)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("renumber"));
    MakeFolders(root, {"a", "b/x", "b/y", "b/z"});
    // The order 1 keeps b after a, which counts as 0, so b is the next sibling that the move goes
    // into.
    WriteOrder(root + "b", 1);
    WriteOrder(root + "b/x", 4); // orders with gaps
    WriteOrder(root + "b/z", 9);
    CPhotoLibTree tree;
    tree.LoadFolderTree(root, QString(), true);
    HTREEITEM a = tree.FindItemByPath(tree.RootItem(), QStringLiteral("a"));
    // The children of b are read as y (0), x (4), z (9). The move closes the gaps to 0, 1, 2 and
    // gives the newcomer 3.
    ASSERT_TRUE(tree.MoveFolder(a, true, false));
    HTREEITEM b = tree.FindItemByPath(tree.RootItem(), QStringLiteral("b"));
    EXPECT_EQ(LibTreeChildNames(b), (QStringList{"y", "x", "z", "a"}));
    EXPECT_EQ(OrderBytes(root + "b/y"), QByteArray("<none>")); // number 0 without a record: no file
    EXPECT_EQ(OrderBytes(root + "b/x"), QByteArray("1\r\n"));
    EXPECT_EQ(OrderBytes(root + "b/z"), QByteArray("2\r\n"));
    EXPECT_EQ(OrderBytes(root + "b/a"), QByteArray("3\r\n"));
    EXPECT_EQ(Shape(tree), ShapeOnDisk(root));
}

TEST(PhotoLibTree, MoveRefusedByTheDiskChangesNothing)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("refused"));
    // The two folders named "a" are what makes the first move collide: moving the outer one into b
    // would need the path b/a, which is taken.
    MakeFolders(root, {"a/keep", "b/a", "c"});
    Touch(root + "a/keep/one.jpg");
    Touch(root + "b/a/two.jpg");
    CPhotoLibTree tree;
    tree.LoadFolderTree(root, QString(), true);
    HTREEITEM top = tree.RootItem();
    const QStringList before = Shape(tree);

    // A folder of the same name at the destination: refused with a message, never merged.
    CMsgRecorder messages;
    HTREEITEM a = tree.FindItemByPath(top, QStringLiteral("a"));
    EXPECT_FALSE(tree.MoveFolder(a, true, false));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.LastCaption(), QStringLiteral("ゾルペッタ３"));
    // The message type also holds the button flags, so the icon bits are masked out before
    // comparing.
    EXPECT_EQ(messages.Messages().last().type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(Shape(tree), before);
    EXPECT_TRUE(QFileInfo::exists(root + "a/keep/one.jpg"));
    EXPECT_FALSE(QFileInfo::exists(root + "b/a/keep"));

    // The folder went away behind the tree's back: the system's error, the tree stays.
    ASSERT_TRUE(QDir(root + "c").removeRecursively());
    // The tree isn't told that "c" is gone and still shows it, so it remains the next sibling of b
    // and the target of the second move below.
    HTREEITEM b = tree.FindItemByPath(top, QStringLiteral("b"));
    HTREEITEM bA = tree.FindItemByPath(top, QStringLiteral("b/a"));
    EXPECT_FALSE(tree.MoveFolder(bA, true, true)); // out to the root, where "a" is taken too
    EXPECT_EQ(messages.Count(), 2);
    EXPECT_FALSE(tree.MoveFolder(b, true, false)); // into "c", which is gone
    EXPECT_EQ(messages.Count(), 3);
    EXPECT_FALSE(messages.LastText().isEmpty());
    // The list still contains "c": a failed move leaves the tree as it was and doesn't reload it
    // from the disk.
    EXPECT_EQ(Shape(tree), before);
    EXPECT_TRUE(QFileInfo::exists(root + "b/a/two.jpg"));
}

TEST(PhotoLibTree, PhotoCounts)
{
    InitGlobalSettings();
    const QString root = TestSandbox::NewFolder(QStringLiteral("counts"));
    MakeFolders(root, {"a/deep", "b"});
    // The sizes all differ, so the byte sum shows which files were counted: 100 + 50 + 5 + 1 =
    // 156. The 7 bytes of the text file must be missing from it, and the upper-case extension must
    // count.
    Touch(root + "a/1.jpg", 100);
    Touch(root + "a/2.PNG", 50);
    Touch(root + "a/notes.txt", 7);
    Touch(root + "a/deep/3.jpeg", 5);
    Touch(root + "b/4.tif", 1);
    CPhotoLibTree tree;
    tree.LoadFolderTree(root, QString(), true);
    HTREEITEM top = tree.RootItem();
    int total = 0;
    qint64 bytes = 0;
    tree.CountFolderPhotos(top, true, &total, &bytes);
    EXPECT_EQ(total, 4);
    EXPECT_EQ(bytes, 156);
    HTREEITEM a = tree.FindItemByPath(top, QStringLiteral("a"));
    int subtree = 0;
    // The result counts the pictures lying directly in the folder, 2 here; the second number adds
    // the folders below, 2 + 1 = 3.
    EXPECT_EQ(tree.GetPhotoCounts(a, &subtree), 2);
    EXPECT_EQ(subtree, 3);
    EXPECT_EQ(tree.GetPhotoCounts(a->child(0), &subtree), 1);
    // A folder without subfolders reports -1 and not its own count, so callers must not add this
    // number up unchecked.
    EXPECT_EQ(subtree, -1);
    EXPECT_EQ(tree.GetPhotoCounts(top, &subtree), 0);
    EXPECT_EQ(subtree, 4);

    // Not recursive: only the item and its following siblings.
    tree.SetItemPhotoCount(a->child(0), 0);
    // The count of "deep" was just set to a wrong 0. It stays 0 because this pass doesn't go down
    // into children, whereas a recursive one would put it back to 1.
    tree.CountFolderPhotos(a, false, nullptr, nullptr);
    EXPECT_EQ(tree.GetItemPhotoCount(a->child(0)), 0);
    EXPECT_EQ(tree.GetItemPhotoCount(tree.FindItemByPath(top, QStringLiteral("b"))), 1);

    tree.SetStoredCheck(a, 1);
    EXPECT_EQ(tree.GetStoredCheck(a), 1);
    EXPECT_EQ(tree.GetStoredCheck(top->child(1)), 0);
}

TEST(PhotoLibTree, DropsHandOnlyPicturesToTheMainWindow)
{
    InitGlobalSettings();
    // The unsorted folder lies outside the project and has to exist before a picture can be put
    // into it.
    QDir().mkpath(g_appIni.UnsortedDir);
    const QString root = TestSandbox::NewFolder(QStringLiteral("dropproject"));
    const QString outside = TestSandbox::NewFolder(QStringLiteral("camera"));
    MakeFolders(root, {"site"});
    Touch(outside + "a.jpg");
    Touch(outside + "b.txt");
    Touch(g_appIni.UnsortedDir + "c.jpg");
    Touch(root + "site/P0000001.JPG");
    CPhotoLibTree tree;
    tree.LoadFolderTree(root, QString(), true);
    HTREEITEM site = tree.FindItemByPath(tree.RootItem(), QStringLiteral("site"));

    // The answers are 1 for a copy, 2 for a move and 0 for a refusal. A picture from outside is
    // copied, one from the unsorted folder is moved, and one that already lies in the target
    // folder is refused.
    EXPECT_EQ(tree.DropEffectAt(site, {outside + "a.jpg"}), 1);
    EXPECT_EQ(tree.DropEffectAt(site, {g_appIni.UnsortedDir + "c.jpg"}), 2);
    EXPECT_EQ(tree.DropEffectAt(site, {root + "site/P0000001.JPG"}), 0);

    // The leftover entry shows that a drop clears the list even when it brings no picture;
    // otherwise old files would be imported with the next drop.
    g_pendingImports = QStringList{QStringLiteral("stale")};
    tree.OnDropFiles(site, {outside + "b.txt"}, true);
    EXPECT_TRUE(g_pendingImports.isEmpty());
    EXPECT_NE(tree.currentItem(), site); // nothing to import: nothing happens
    // Of the three files one is no picture and one doesn't exist. They are left out one by one,
    // and the drop goes on with the rest.
    tree.OnDropFiles(site, {outside + "b.txt", outside + "a.jpg", outside + "missing.jpg"}, true);
    EXPECT_EQ(g_pendingImports, QStringList{outside + "a.jpg"});
    EXPECT_EQ(tree.currentItem(), site);

    // The last argument tells a move from a copy. The copy above selected its target folder, while
    // this move to the root must leave that selection in place.
    tree.OnDropFiles(tree.RootItem(), {g_appIni.UnsortedDir + "c.jpg"}, false);
    EXPECT_EQ(g_pendingImports, QStringList{g_appIni.UnsortedDir + "c.jpg"});
    EXPECT_EQ(tree.currentItem(), site); // a move leaves the selection alone
}

TEST(PhotoLibTree, RendersFoldersIconsAndSelection)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("見本工事"));
    MakeFolders(root, {"着手前", "施工状況/基礎工", "施工状況/躯体工", "完成"});
    WriteOrder(root + "施工状況", 1);
    WriteOrder(root + "完成", 2);
    CPhotoLibTree tree;
    tree.resize(220, 180);
    // The requested folder lies two levels down, so the load has to find it below "施工状況" to make
    // it current.
    tree.LoadFolderTree(root, QStringLiteral("施工状況/基礎工/"), true);
    tree.show();
    const QImage shot = tree.grab().toImage();
    // The picture is saved for looking at and takes no part in the checks; without the environment
    // variable it goes into the sandbox.
    const QString shotDir = qEnvironmentVariable("TOVIK_SHOT_DIR", TestSandbox::Root());
    shot.save(shotDir + QStringLiteral("/photolibtree.png"));
    // Items stand one below the other at the designed height.
    const QRect first = tree.visualItemRect(tree.RootItem());
    const QRect second = tree.visualItemRect(tree.RootItem()->child(0));
    // The distance between the tops of two neighbouring rows is the row height, 18 pixels,
    // wherever the first row starts.
    EXPECT_EQ(second.top() - first.top(), 18);
    EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("基礎工"));
    EXPECT_FALSE(tree.RootItem()->icon(0).pixmap(16, 16).isNull());
    EXPECT_FALSE(tree.RootItem()->icon(0).pixmap(16, 16, QIcon::Selected).isNull());
}

TEST(PhotoLibTree, ANarrowTreeScrollsToLongNamesAndCountsAndItsRowsAnswerAcross)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("幅"));
    MakeFolders(root, {"施工状況写真（橋梁下部工）", "完成"});
    CPhotoLibTree tree;
    tree.ShowPhotoCounts();
    tree.resize(120, 160);
    tree.LoadFolderTree(root, QString(), true);
    HTREEITEM longItem = tree.FindItemByPath(tree.RootItem(), QStringLiteral("施工状況写真（橋梁下部工）"));
    HTREEITEM shortItem = tree.FindItemByPath(tree.RootItem(), QStringLiteral("完成"));
    // The count is set by hand, as the folder is empty and a real count of 0 would leave less text
    // to make room for.
    tree.SetItemPhotoCount(longItem, 1234);
    tree.show();
    // The column width and the scroll bar range are only settled once the pending layout events
    // have run.
    QApplication::processEvents();
    tree.grab().save(qEnvironmentVariable("TOVIK_SHOT_DIR", TestSandbox::Root()) +
                     QStringLiteral("/photolibtree-narrow.png"));

    // The column reaches past the name and its count; the rest is a scroll away, not cut off.
    const QFontMetrics metrics(tree.font());
    const QRect row = tree.visualItemRect(longItem);
    // The row's left edge includes the indentation. Adding the width of the name and of "(1234)"
    // gives the smallest column that cuts nothing off.
    const int needed = row.left() + metrics.horizontalAdvance(longItem->text(0) + QStringLiteral("(1234)"));
    EXPECT_GE(tree.columnWidth(0), needed);
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0);
    // In a wide tree a row still answers right of its column, where a drop or click lands.
    tree.resize(800, 160);
    QApplication::processEvents();
    // If the column filled the viewport, the hit test below would land inside it and prove
    // nothing, so the test stops here in that case.
    ASSERT_LT(tree.columnWidth(0), tree.viewport()->width() - 10);
    const QRect shortRow = tree.visualItemRect(shortItem);
    EXPECT_EQ(tree.itemAt(QPoint(tree.viewport()->width() - 2, shortRow.center().y())), shortItem);
}

TEST(PhotoLibTree, DragOverAndDropThroughQtEventsReachTheHostingWindow)
{
    InitGlobalSettings();
    const QString root = TestSandbox::NewFolder(QStringLiteral("qtdrop"));
    const QString outside = TestSandbox::NewFolder(QStringLiteral("card"));
    MakeFolders(root, {"site", "other"});
    Touch(outside + "a.jpg");
    Touch(root + "site/P0000001.JPG");
    // Any window can host the tree: it hears the drops through the signal.
    QWidget host;
    host.resize(240, 200);
    // The tree is declared after its parent and so destroyed before it. The other way round, the
    // host would try to delete an object on the stack.
    CPhotoLibTree tree(&host);
    tree.resize(240, 200);
    tree.LoadFolderTree(root, QString(), true);
    // The load alone doesn't make the tree take drops; without this call the events below would be
    // ignored.
    tree.EnableDropTarget(true);
    struct Heard
    {
        QString folder;
        QStringList files;
        bool move;
    };
    QList<Heard> heard;
    QObject::connect(&tree, &CPhotoLibTree::filesDropped, &host,
                     [&heard](const QString& folder, const QStringList& files, bool move) {
                         heard.append({folder, files, move});
                     });
    host.show();
    HTREEITEM site = tree.FindItemByPath(tree.RootItem(), QStringLiteral("site"));
    HTREEITEM other = tree.FindItemByPath(tree.RootItem(), QStringLiteral("other"));

    // Drags of the program's own photo list.
    auto dragOver = [&](HTREEITEM item, const QString& file) {
        // The data lives only as long as this call, which is enough because sendEvent delivers at
        // once and the answer is read before returning.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        DragOrigin::MarkAsOwn(&data);
        QDragEnterEvent enter(tree.visualItemRect(item).center(), Qt::CopyAction | Qt::MoveAction, &data,
                              Qt::LeftButton, Qt::NoModifier);
        // Item views take drag and drop events at their viewport, and the positions from
        // visualItemRect are measured in it too.
        QApplication::sendEvent(tree.viewport(), &enter);
        // A refused event can still hold a proposed action, so the acceptance is asked first.
        return enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;
    };
    EXPECT_EQ(dragOver(other, outside + "a.jpg"), Qt::CopyAction);
    EXPECT_EQ(dragOver(other, root + "site/P0000001.JPG"), Qt::CopyAction); // no project open
    QDir().mkpath(g_appIni.UnsortedDir);
    Touch(g_appIni.UnsortedDir + "u.jpg");
    EXPECT_EQ(dragOver(other, g_appIni.UnsortedDir + "u.jpg"), Qt::MoveAction);
    // The picture already lies in this folder, so there is nothing to do and the drag is refused.
    EXPECT_EQ(dragOver(site, root + "site/P0000001.JPG"), Qt::IgnoreAction);

    g_pendingImports.clear();
    QMimeData data;
    // This data is not marked as the program's own; for a picture from outside the result is a
    // copy either way.
    data.setUrls({QUrl::fromLocalFile(outside + "a.jpg")});
    QDropEvent drop(tree.visualItemRect(other).center(), Qt::CopyAction | Qt::MoveAction, &data,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(g_pendingImports, QStringList{outside + "a.jpg"});
    EXPECT_EQ(tree.currentItem(), other);
    // One signal in all: the drags over the tree before this drop must not have sent any.
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].folder, root + "other/");
    EXPECT_EQ(heard[0].files, QStringList{outside + "a.jpg"});
    EXPECT_FALSE(heard[0].move);
    // The drop highlight is gone afterwards.
    EXPECT_EQ(other->data(0, Qt::BackgroundRole), QVariant());

    // A picture of the unsorted folder is moved into the folder dropped on; the selection stays.
    QMimeData unsorted;
    unsorted.setUrls({QUrl::fromLocalFile(g_appIni.UnsortedDir + "u.jpg")});
    // Without the mark the same picture would be answered with a copy, as only the program's own
    // drags may move files out of the unsorted folder.
    DragOrigin::MarkAsOwn(&unsorted);
    QDragEnterEvent enter(tree.visualItemRect(site).center(), Qt::CopyAction | Qt::MoveAction, &unsorted,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &enter);
    QDropEvent move(tree.visualItemRect(site).center(), Qt::CopyAction | Qt::MoveAction, &unsorted,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &move);
    // The action set on the event is what the source of the drag gets to see, so it has to match
    // the move flag of the signal.
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard[1].folder, root + "site/");
    EXPECT_TRUE(heard[1].move);
    // The selection is still the folder of the earlier copy, not the one just dropped on.
    EXPECT_EQ(tree.currentItem(), other);
}

// A drag from elsewhere (a file manager) is answered with the copy the program makes, also when it proposes
// a move: its source would delete the unsorted picture on a move, while the program imports a copy.
TEST(PhotoLibTree, ADragFromElsewhereIsAnsweredAsTheCopyItIs)
{
    InitGlobalSettings();
    const QString root = TestSandbox::NewFolder(QStringLiteral("outsidedrag"));
    MakeFolders(root, {"site"});
    QDir().mkpath(g_appIni.UnsortedDir);
    // The picture lies in the unsorted folder because that is the one place whose files get a move
    // as the answer, so a copy here shows that the origin decided.
    const QString picture = g_appIni.UnsortedDir + "outside-drag.jpg";
    Touch(picture);
    CPhotoLibTree tree;
    tree.resize(240, 200);
    tree.LoadFolderTree(root, QString(), true);
    tree.EnableDropTarget(true);
    QList<bool> heard; // the move flag of each drop told
    QObject::connect(&tree, &CPhotoLibTree::filesDropped, &tree,
                     [&heard](const QString&, const QStringList&, bool move) { heard.append(move); });
    tree.show();
    // The point can be worked out once, since no case adds, moves or scrolls an item.
    const QPoint at =
        tree.visualItemRect(tree.FindItemByPath(tree.RootItem(), QStringLiteral("site"))).center();
    // In the third case the foreign source offers nothing but a move. A copy isn't among the
    // offered actions and a move would be untrue, so the drag is refused.
    const struct
    {
        bool own;
        Qt::DropActions offered;
        Qt::KeyboardModifiers keys;
        Qt::DropAction answer; // IgnoreAction: refused
    } cases[] = {
        {false, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, Qt::CopyAction},
        {false, Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, Qt::CopyAction},
        {false, Qt::MoveAction, Qt::NoModifier, Qt::IgnoreAction},
        {true, Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, Qt::MoveAction},
    };
    for (const auto& c : cases) {
        // The list must be empty at the start of a case, or an earlier drop would pass for this
        // one.
        heard.clear();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(picture)});
        if (c.own)
            DragOrigin::MarkAsOwn(&data);
        QDragEnterEvent enter(at, c.offered, &data, Qt::LeftButton, c.keys);
        QApplication::sendEvent(tree.viewport(), &enter);
        EXPECT_EQ(enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction, c.answer) << c.own;
        // The drop is sent even when the drag before it was refused, so the drop handler has to
        // come to the same answer by itself.
        QDropEvent drop(QPointF(at), c.offered, &data, Qt::LeftButton, c.keys);
        QApplication::sendEvent(tree.viewport(), &drop);
        EXPECT_EQ(drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction, c.answer) << c.own;
        if (c.answer == Qt::IgnoreAction)
            EXPECT_TRUE(heard.isEmpty());
        else
            EXPECT_EQ(heard, QList<bool>{c.answer == Qt::MoveAction}) << c.own;
        // This holds for the move as well: the tree only reports the drop, and moving the file is
        // left to whoever hears the signal.
        EXPECT_TRUE(QFileInfo::exists(picture));
    }
}
