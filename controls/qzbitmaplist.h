#pragma once
// The thumbnail lists' picture list: one bitmap per item, at the item's index.
//
// With a memory budget the list keeps decoded only the thumbnails used last, up to the budget's bytes;
// a thumbnail that leaves memory keeps its encoded bytes, or nothing when its owner can give it back
// (from the cache file), and is decoded again when it is asked for. Bitmaps inserted as shared
// (placeholders) are neither counted nor let go.

#include "imaging/imaging.h"

#include <QByteArray>
#include <functional>
#include <list>
#include <memory>
#include <vector>

class QZBitmapList
{
public:
    QZBitmapList() = default;
    virtual ~QZBitmapList() = default;
    QZBitmapList(const QZBitmapList&) = delete;
    QZBitmapList& operator=(const QZBitmapList&) = delete;

    int Count() const { return int(m_slots.size()); }
    // Inserts the bitmap at the index (appends for -1 or the count); 1 on success.
    int Insert(int index, const KitBitmap& bitmap, bool shared = false);
    // The bitmap at the index, shared with the list (a bitmap's pixels are shared until changed); one not
    // in memory is decoded again first.
    int Get(int index, KitBitmap* out) const;
    // Replaces the bitmap at the index; a failed get returns its result without storing.
    int Set(int index, const KitBitmap& bitmap, bool shared = false);
    int Delete(int index, int count);
    void RemoveAll();

    // Bounded memory (0: unbounded, the default).
    void SetBudget(qint64 bytes);
    qint64 Budget() const { return m_budget; }
    // Asked before a thumbnail leaves memory: true when the owner can give it back itself; else the list
    // keeps the thumbnail's encoded bytes.
    std::function<bool(int index)> canReload;
    // Gives back a thumbnail that left memory without bytes; a null image when it cannot.
    std::function<QImage(int index)> reload;
    // The item's thumbnail is known to its owner but not decoded (it is decoded when asked for).
    int SetNotLoaded(int index);
    // Keeps the encoded form of the item's thumbnail, so that it may leave memory without encoding.
    void SetEncoded(int index, const QByteArray& bytes);
    QByteArray Encoded(int index) const;
    bool IsInMemory(int index) const;
    qint64 BytesInMemory() const { return m_bytes; }
    int CountInMemory() const { return int(m_lru.size()); }

private:
    struct Slot
    {
        KitBitmap bitmap;
        QByteArray encoded;
        bool shared = true;
        bool inMemory = true;
        std::list<Slot*>::iterator lru; // valid while counted and in memory
    };
    static qint64 bytesOf(const KitBitmap& bitmap);
    void track(Slot& slot) const;
    void untrack(Slot& slot) const;
    void touch(Slot& slot) const;
    void keepWithinBudget(const Slot* keep) const;
    int indexOf(const Slot* slot) const;

    std::vector<std::unique_ptr<Slot>> m_slots;
    // Decoding again on a get changes what is in memory; the pictures themselves do not change.
    mutable std::list<Slot*> m_lru; // counted slots in memory, least recently used first
    mutable qint64 m_bytes = 0;
    qint64 m_budget = 0;
};
