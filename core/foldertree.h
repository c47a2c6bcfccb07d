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
};
