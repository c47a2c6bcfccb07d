#pragma once
// Removing an item from a tree or list view: the view hands the item over and it is freed here, with
// its children, so no caller deletes an item by hand.

class QListWidget;
class QTreeWidgetItem;

// Takes the item out of its parent or its tree and frees it; null does nothing.
void RemoveTreeItem(QTreeWidgetItem* item);
// Takes the row out of the list and frees its item; a row outside the list does nothing.
void RemoveListRow(QListWidget* list, int row);
