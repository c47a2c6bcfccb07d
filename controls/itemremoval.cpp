/*
 * Detaches an item from the widget that holds it and lets a unique_ptr free it at the end of the
 * function.
 */
#include "itemremoval.h"

#include <QListWidget>
#include <QTreeWidget>
#include <memory>

void RemoveTreeItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    std::unique_ptr<QTreeWidgetItem> taken;
    if (QTreeWidgetItem* parent = item->parent())
        taken.reset(parent->takeChild(parent->indexOfChild(item)));
    else if (QTreeWidget* tree = item->treeWidget())
        taken.reset(tree->takeTopLevelItem(tree->indexOfTopLevelItem(item)));
    else
        taken.reset(item);
}

void RemoveListRow(QListWidget* list, int row)
{
    if (!list)
        return;
    // takeItem returns null for a row that does not exist, and the pointer then frees nothing.
    const std::unique_ptr<QListWidgetItem> taken(list->takeItem(row));
}
