#pragma once
// The thumbnail lists' picture list: one bitmap per item, at the item's index.

#include "imaging/imaging.h"

class QZBitmapList
{
public:
    QZBitmapList() = default;
    virtual ~QZBitmapList() = default;

    int Count() const { return m_list.Count(); }
    // Inserts the bitmap at the index (appends for -1 or the count); 1 on success.
    int Insert(int index, const KitBitmap& bitmap);
    // The bitmap at the index, shared with the list (a bitmap's pixels are shared until changed).
    int Get(int index, KitBitmap* out) const;
    // Replaces the bitmap at the index; a failed get returns its result without storing.
    int Set(int index, const KitBitmap& bitmap);
    int Delete(int index, int count);
    void RemoveAll();

private:
    KitBitmapList m_list;
};
