#pragma once
// A tree of folders as the project store walks it. The library tree and the work-type trees of the
// windows implement it, so the store can count photos and create folders without knowing any widget.

#include <QString>

class CFolderTree
{
public:
    using Item = const void*; // nullptr: no item

    virtual ~CFolderTree() = default;

    virtual Item FirstChild(Item item) const = 0;
    virtual Item NextSibling(Item item) const = 0;
    virtual Item Parent(Item item) const = 0;
    virtual QString ItemText(Item item) const = 0;

    // Library tree: the item's folder with the library root, its check box and its stored counts.
    virtual QString ItemFolderPath(Item item) const { return QString(); }
    virtual bool IsItemChecked(Item item) const { return false; }
    virtual void SetStoredCheck(Item item, bool checked) {}
    virtual void SetItemPhotoCount(Item item, int count) {}

    // Library tree: the item's record (made by a stored order, count or check) and its order among
    // its siblings, as kept in the folder's order file.
    virtual bool HasItemRecord(Item item) const { return false; }
    virtual int GetItemOrder(Item item) const { return 0; } // low 16 bits
    virtual void SetItemOrder(Item item, int order) {}
    // Library tree: moves the item with its subtree under newParent at index (counted without the
    // item; -1: last). Only the tree changes, not the disk.
    virtual void MoveItem(Item item, Item newParent, int index) {}
};
