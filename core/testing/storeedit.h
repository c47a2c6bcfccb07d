#pragma once
// Changing a store's records in a test as the program does: through the store, never in place.

#include "projectstore.h"

template <class Change> void EditPhoto(CProjectStore& store, int row, Change change)
{
    _PHOTODATA photo = store.Photos().at(row);
    change(photo);
    store.UpdatePhoto(row, photo);
}

// Adds records to the end of a store that is not backed by its database (a medium read into memory).
inline void AppendPhotos(CProjectStore& store, const QList<_PHOTODATA>& photos)
{
    QList<_PHOTODATA> all = store.Photos();
    all.append(photos);
    store.ReplaceContent(std::move(all));
}
