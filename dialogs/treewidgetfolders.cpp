/*
 * Lets code that knows only CFolderTree walk the items of a QTreeWidget. An Item is the address of
 * a QTreeWidgetItem, owned by the widget and valid only as long as it is there. Null is accepted
 * everywhere and gives null or an empty text, so a walk can simply run until it gets null.
 */
#include "treewidgetfolders.h"

#include <QTreeWidget>

namespace {
const QTreeWidgetItem* cast(CFolderTree::Item item)
{
    return static_cast<const QTreeWidgetItem*>(item);
}
} // namespace

CFolderTree::Item CTreeWidgetFolders::FirstChild(Item item) const
{
    const QTreeWidgetItem* node = cast(item);
    return node && node->childCount() > 0 ? node->child(0) : nullptr;
}

CFolderTree::Item CTreeWidgetFolders::NextSibling(Item item) const
{
    const QTreeWidgetItem* node = cast(item);
    if (!node)
        return nullptr;
    if (const QTreeWidgetItem* parent = node->parent()) {
        const int index = parent->indexOfChild(const_cast<QTreeWidgetItem*>(node));
        return index + 1 < parent->childCount() ? parent->child(index + 1) : nullptr;
    }
    // A top-level item has no parent item, so its siblings are found through the tree. The index
    // is -1 for an item outside this tree; without the test for it, -1 + 1 = 0 would return the
    // first item.
    const int index = m_tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node));
    return index >= 0 && index + 1 < m_tree->topLevelItemCount() ? m_tree->topLevelItem(index + 1) : nullptr;
}

CFolderTree::Item CTreeWidgetFolders::Parent(Item item) const
{
    const QTreeWidgetItem* node = cast(item);
    return node ? node->parent() : nullptr;
}

QString CTreeWidgetFolders::ItemText(Item item) const
{
    const QTreeWidgetItem* node = cast(item);
    return node ? node->text(0) : QString();
}
