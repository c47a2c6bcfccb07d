/*
 * Checks a folder tree widget against real folders on disk: what its top level holds, how a path
 * is found and selected, and how opening a folder lists it again. MakeTree builds the same small
 * set of folders for the tests that need one, and ShellTreeChildNames turns an item's direct
 * children into a list that can be compared in one step. The tests fill the top level with
 * FillFolder first and then walk down from it with SelectPath.
 */
#include "qzshellfoldertree.h"
#include "sandbox.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

QString MakeTree()
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("shell"));
    QDir dir(root);
    // The names are picked for sorting and filtering: a hidden folder, a folder without children,
    // and initials in upper and lower case.
    for (const char* path : {"Photos/2024/May", "Photos/2023", "photos2", ".hidden/inner", "empty"})
        dir.mkpath(QString::fromUtf8(path));
    // Without a trailing slash the tests can append "/Photos" and compare the result with
    // GetItemPath character by character.
    return QDir::cleanPath(root);
}

QStringList ShellTreeChildNames(QTreeWidgetItem* item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names.append(item->child(i)->text(0));
    return names;
}

} // namespace

TEST(ShellFolderTree, TopLevelHoldsHomeRootAndVolumes)
{
    QZShellFolderTree tree;
    tree.FillFolder(QString(), nullptr, nullptr, 1);
    ASSERT_GE(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.GetItemPath(tree.topLevelItem(0)), QDir::homePath());
    EXPECT_EQ(tree.GetItemPath(tree.topLevelItem(1)), QStringLiteral("/"));
    // The volumes are counted at run time, so the test holds on a machine with none as well as
    // with several.
    EXPECT_EQ(tree.topLevelItemCount(), 2 + QZShellFolderTree::RemovableVolumes().size());
    QString selected;
    EXPECT_EQ(tree.GetSelectedPath(&selected), tree.topLevelItem(0));
    EXPECT_EQ(selected, QDir::homePath());
}

TEST(ShellFolderTree, SelectPathExpandsToTheFolderWithHiddenFoldersListed)
{
    const QString root = MakeTree();
    QZShellFolderTree tree;
    tree.FillFolder(QString(), nullptr, nullptr, 1);

    QTreeWidgetItem* may = tree.SelectPath(root + QStringLiteral("/Photos/2024/May/"), 1);
    ASSERT_NE(may, nullptr);
    EXPECT_EQ(tree.GetItemPath(may), root + QStringLiteral("/Photos/2024/May"));
    QString selected;
    EXPECT_EQ(tree.GetSelectedPath(&selected), may);
    EXPECT_EQ(selected, root + QStringLiteral("/Photos/2024/May"));

    QTreeWidgetItem* base = tree.SelectPath(root, 0);
    ASSERT_NE(base, nullptr);
    // Case is ignored in the order: comparing character codes would put Photos before empty, as
    // 'P' is 0x50 and 'e' is 0x65.
    EXPECT_EQ(ShellTreeChildNames(base), (QStringList{".hidden", "empty", "Photos", "photos2"}));
    EXPECT_EQ(tree.GetSelectedPath(&selected), may); // found without selecting

    // Network paths, relative paths and missing folders leave the selection alone.
    for (const QString& bad :
         {QStringLiteral("//server/share"), QStringLiteral("Photos"), root + "/missing"}) {
        EXPECT_EQ(tree.SelectPath(bad, 1), nullptr) << bad.toStdString();
        EXPECT_EQ(tree.currentItem(), may);
    }
}

TEST(ShellFolderTree, ExpansionListsAfreshAndDropsTheButtonOfAnEmptyFolder)
{
    const QString root = MakeTree();
    QZShellFolderTree tree;
    tree.FillFolder(QString(), nullptr, nullptr, 1);
    QTreeWidgetItem* base = tree.SelectPath(root, 1);
    ASSERT_NE(base, nullptr);

    QTreeWidgetItem* empty = tree.SelectPath(root + QStringLiteral("/empty"), 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(empty->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    QTreeWidgetItem* photos = tree.SelectPath(root + QStringLiteral("/Photos"), 0);
    ASSERT_NE(photos, nullptr);
    EXPECT_EQ(photos->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    photos->setExpanded(true);
    EXPECT_EQ(ShellTreeChildNames(photos), (QStringList{"2023", "2024"}));

    QDir(root).mkpath(QStringLiteral("Photos/2020"));
    // Collapsing comes first because setExpanded(true) on an open item changes nothing and would
    // trigger no new listing.
    photos->setExpanded(false);
    photos->setExpanded(true);
    EXPECT_EQ(ShellTreeChildNames(photos), (QStringList{"2020", "2023", "2024"}));

    // A folder whose last sub-folder went away loses its expand button when opened.
    QDir(root).rmdir(QStringLiteral("Photos/2024/May"));
    QTreeWidgetItem* year = tree.SelectPath(root + QStringLiteral("/Photos/2024"), 0);
    ASSERT_NE(year, nullptr);
    year->setExpanded(false);
    year->setExpanded(true);
    EXPECT_EQ(year->childCount(), 0);
    EXPECT_EQ(year->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
}
