#pragma once
// The caption the album editor writes beside a photo: the photo record's fields chosen by the caption
// flags of the settings record, one line each.

#include "photodata.h"

#include <QString>

namespace AlbumCaption {
constexpr int Items = 19;
constexpr int MaxLength = 1023;
constexpr int ShotDateItem = 12;
} // namespace AlbumCaption

// For each item whose flag character is '1' and whose field is not empty: the field and CR LF; the
// shooting date as "yyyy/mm/dd" when it is valid. Lines that would take the caption past its 1023
// characters are left out whole.
QString BuildAlbumCaption(const _PHOTODATA& photo, const QString& flags);
