/*
 * Keeps one slot per picture and holds the decoded, unshared ones within a byte budget. Insert,
 * Set and a reloading Get put a bitmap at the recently used end of m_lru and then call
 * keepWithinBudget, which drops bitmaps from the other end. Get brings a dropped one back from its
 * encoded bytes or through the reload callback. m_lru and m_bytes change together, so a slot must
 * be untracked before its bitmap, shared or inMemory changes.
 */
#include "qzbitmaplist.h"

#include "qzimagelistfile.h"

qint64 QZBitmapList::bytesOf(const KitBitmap& bitmap)
{
    return bitmap.IsNull() ? 0 : qint64(bitmap.Image().sizeInBytes());
}

void QZBitmapList::track(Slot& slot) const
{
    if (slot.shared || !slot.inMemory || slot.bitmap.IsNull())
        return;
    m_lru.push_back(&slot);
    // The iterator stays valid while other slots are erased or spliced, which lets untrack and
    // touch reach the node without a search.
    slot.lru = std::prev(m_lru.end());
    m_bytes += bytesOf(slot.bitmap);
}

void QZBitmapList::untrack(Slot& slot) const
{
    if (slot.shared || !slot.inMemory || slot.bitmap.IsNull())
        return;
    m_lru.erase(slot.lru);
    m_bytes -= bytesOf(slot.bitmap);
}

void QZBitmapList::touch(Slot& slot) const
{
    if (!slot.shared && slot.inMemory && !slot.bitmap.IsNull())
        m_lru.splice(m_lru.end(), m_lru, slot.lru);
}

int QZBitmapList::indexOf(const Slot* slot) const
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].get() == slot)
            return int(i);
    return -1;
}

// Lets the least recently used thumbnails go until the rest fit the budget; `keep` stays.
void QZBitmapList::keepWithinBudget(const Slot* keep) const
{
    if (m_budget <= 0)
        return;
    auto it = m_lru.begin();
    // With a budget of 100 and three bitmaps of 40, the total of 120 drops the oldest and stops at
    // 80. As `keep` is passed over, one bitmap larger than the budget can leave m_bytes above it.
    while (m_bytes > m_budget && it != m_lru.end()) {
        Slot* slot = *it;
        // Step on first: erasing slot->lru below invalidates the iterator to that node.
        ++it;
        if (slot == keep)
            continue;
        // Bytes once encoded stay with the slot after Get decodes them, so the next time it leaves
        // memory neither the owner nor the encoder is asked.
        if (slot->encoded.isEmpty()) {
            const int index = canReload ? indexOf(slot) : -1;
            if (index < 0 || !canReload(index)) {
                slot->encoded = QZImageListFile::EncodeThumb(slot->bitmap.Image());
                if (slot->encoded.isEmpty())
                    continue; // cannot be encoded: it stays
            }
        }
        m_lru.erase(slot->lru);
        m_bytes -= bytesOf(slot->bitmap);
        slot->bitmap = KitBitmap();
        slot->inMemory = false;
    }
}

int QZBitmapList::Insert(int index, const KitBitmap& bitmap, bool shared)
{
    if (index < 0 || index > Count())
        index = Count();
    auto slot = std::make_unique<Slot>();
    slot->bitmap = bitmap;
    slot->shared = shared;
    track(*slot);
    Slot* added = slot.get();
    m_slots.insert(m_slots.begin() + index, std::move(slot));
    // Runs after the slot is in m_slots, so that canReload is asked with the shifted indexes.
    keepWithinBudget(added);
    return KitError::Success;
}

int QZBitmapList::Get(int index, KitBitmap* out) const
{
    if (index < 0 || index >= Count())
        return KitError::InvalidParameter;
    Slot& slot = *m_slots[size_t(index)];
    if (!slot.inMemory) {
        KitBitmap bitmap;
        if (!slot.encoded.isEmpty())
            KitLoadMemory(slot.encoded, &bitmap);
        // Tried only when there are no usable encoded bytes. If this fails too, the slot stays out
        // of memory and `out` untouched, so a later Get tries again.
        if (bitmap.IsNull() && reload)
            bitmap = KitBitmap(reload(index));
        if (bitmap.IsNull())
            return KitError::General;
        slot.bitmap = std::move(bitmap);
        slot.inMemory = true;
        track(slot);
        keepWithinBudget(&slot);
    } else {
        touch(slot);
    }
    *out = slot.bitmap;
    return KitError::Success;
}

int QZBitmapList::Set(int index, const KitBitmap& bitmap, bool shared)
{
    if (index < 0 || index >= Count())
        return KitError::InvalidParameter;
    Slot& slot = *m_slots[size_t(index)];
    // Must come before the new bitmap is stored, since it subtracts the old bitmap's size.
    untrack(slot);
    slot.bitmap = bitmap;
    slot.encoded.clear();
    slot.shared = shared;
    slot.inMemory = true;
    track(slot);
    keepWithinBudget(&slot);
    return KitError::Success;
}

int QZBitmapList::SetNotLoaded(int index)
{
    if (index < 0 || index >= Count())
        return KitError::InvalidParameter;
    Slot& slot = *m_slots[size_t(index)];
    untrack(slot);
    slot.bitmap = KitBitmap();
    slot.encoded.clear();
    slot.shared = false;
    slot.inMemory = false;
    return KitError::Success;
}

void QZBitmapList::SetEncoded(int index, const QByteArray& bytes)
{
    if (index >= 0 && index < Count() && !m_slots[size_t(index)]->shared)
        m_slots[size_t(index)]->encoded = bytes;
}

QByteArray QZBitmapList::Encoded(int index) const
{
    return index >= 0 && index < Count() ? m_slots[size_t(index)]->encoded : QByteArray();
}

bool QZBitmapList::IsInMemory(int index) const
{
    return index >= 0 && index < Count() && m_slots[size_t(index)]->inMemory;
}

int QZBitmapList::Delete(int index, int count)
{
    if (index < 0 || index >= Count() || count < 0)
        return KitError::InvalidParameter;
    // A count past the end is cut: with 10 pictures, index 8 and count 5 remove 8 and 9.
    const int end = std::min(Count(), index + count);
    // m_lru holds plain pointers to the slots, so they have to leave it before they are destroyed.
    for (int i = index; i < end; ++i)
        untrack(*m_slots[size_t(i)]);
    m_slots.erase(m_slots.begin() + index, m_slots.begin() + end);
    return KitError::Success;
}

void QZBitmapList::RemoveAll()
{
    m_lru.clear();
    m_bytes = 0;
    m_slots.clear();
}

void QZBitmapList::SetBudget(qint64 bytes)
{
    m_budget = qMax<qint64>(0, bytes);
    keepWithinBudget(nullptr);
}
