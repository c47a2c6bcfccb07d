#pragma once
// The rows of the album's project information grid without a window: which album header field each of
// the 13 rows edits, how it reads as grid text and back, and the cover check of each row.

#include "albumrecords.h"

#include <QString>

namespace AlbumInfoRules {
constexpr int kRowCount = AlbumHeader::CoverItems;
constexpr int kYearRow = 1;
constexpr int kStartRow = 6;
constexpr int kEndRow = 7;

// The year only within 1901..2199, the dates as "YYYY/MM/DD" (empty when not valid), the other rows
// their texts.
QString RowText(const AlbumHeader& header, int row);
// Grid text into the header: the year parsed (an empty row keeps a year the grid could not show), a
// date parsed or cleared when the text is empty or no date, texts cut to their fields by the header.
void StoreRow(AlbumHeader* header, int row, const QString& text);
// The cover check: "1" printed on the cover, "0" left off (the header keeps 1 for "left off").
QString CoverText(const AlbumHeader& header, int row);
void StoreCover(AlbumHeader* header, int row, const QString& text);
// The header's project folder for a project folder relative to the photo root ("archive/project/"):
// written with '\' as the album format has it.
QString ProjectFolderField(const QString& relativeFolder);
} // namespace AlbumInfoRules
