#pragma once
// A QTreeWidget seen as a folder tree, so the project store can make folders from its items.

#include "foldertree.h"

class QTreeWidget;
class QTreeWidgetItem;

class CTreeWidgetFolders : public CFolderTree
{
public:
    explicit CTreeWidgetFolders(const QTreeWidget* tree) : m_tree(tree) {}

    static Item ItemOf(const QTreeWidgetItem* item) { return item; }

    Item FirstChild(Item item) const override;
    Item NextSibling(Item item) const override;
    Item Parent(Item item) const override;
    QString ItemText(Item item) const override;

private:
    const QTreeWidget* m_tree;
};
