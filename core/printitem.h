#pragma once
// One picture handed to the print dialogs, and the caption texts printed with it.

#include <QString>

#include "photodata.h"

class CProjectStore;

struct _PRINTITEM
{
    QString path;          // full path of the photo or drawing
    int count = 1;         // copies (cells of an index sheet)
    int photoRow = -1;     // the photo's record in the project store, -1 when none
    int drawingIndex = -1; // -1 for the photo itself, else its reference drawing
};

// Caption items, in the order a caption joins them.
namespace PrintCaption {
constexpr unsigned Title = 1;
constexpr unsigned Category = 2;
constexpr unsigned WorkType = 4;
constexpr unsigned ShotDate = 8;
} // namespace PrintCaption

// The record of the item's photo, null when the item has none (or the row is outside the store).
const _PHOTODATA* PrintItemPhoto(const CProjectStore& store, const _PRINTITEM& item);
// The title printed for the item: the drawing's for a drawing, else the photo's; empty without a record.
QString PrintItemTitle(const CProjectStore& store, const _PRINTITEM& item);
// The photo page's caption line: the chosen items, each followed by three blanks, trailing blanks removed;
// empty for an item without a photo record.
QString PhotoPageCaption(const CProjectStore& store, const _PRINTITEM& item, unsigned items);
