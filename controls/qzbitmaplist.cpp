#include "qzbitmaplist.h"

int QZBitmapList::Insert(int index, const KitBitmap& bitmap)
{
    if (index < 0 || index > m_list.Count())
        index = m_list.Count();
    const int before = m_list.Count();
    m_list.Insert(index, bitmap);
    return m_list.Count() == before + 1 ? KitError::Success : KitError::General;
}

int QZBitmapList::Get(int index, KitBitmap* out) const
{
    return m_list.Get(index, out);
}

int QZBitmapList::Set(int index, const KitBitmap& bitmap)
{
    KitBitmap old;
    const int result = m_list.Get(index, &old);
    if (result < KitError::Success)
        return result;
    return m_list.Set(index, bitmap);
}

int QZBitmapList::Delete(int index, int count)
{
    return m_list.Delete(index, count);
}

void QZBitmapList::RemoveAll()
{
    m_list.Clear();
}
