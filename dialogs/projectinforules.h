#pragma once
// The rules of the project information grid that need no window: which block field each of the 25 rows
// fills, how it reads as grid text and back, and the checks of "O K" (the project name, which is also
// the project folder's name, and the construction period).

#include "itemmaster.h"
#include "photoinforules.h"
#include "tovikinfo.h"

#include <QString>

class CProjectInfoRules
{
public:
    static constexpr int kRowCount = 25;
    static constexpr int kYearRow = 1;
    static constexpr int kNameRow = 4;
    static constexpr int kStartRow = 6;
    static constexpr int kEndRow = 7;

    // Row 1..25 as the grid shows it: the year only within 1901..2199, the dates as "YYYY/MM/DD"
    // (empty when not valid), every other row its text.
    static QString RowText(const _TOVIKINFO& info, int row);
    // Stores grid text into row 1..25: the year and the dates parsed (an empty date is no date), texts
    // cut to their caps. An empty year row keeps a year the grid could not show.
    static void StoreRow(_TOVIKINFO* info, int row, const QString& text);
    // The most CP932 bytes a row's field keeps; 0 for the year and the dates.
    static int RowCap(int row);
    // The name a row shows when the item master has no row for it.
    static QString RowName(int row);
    static bool IsDateRow(int row) { return row == kStartRow || row == kEndRow; }
    // Checks a typed text of a row against its item row (CPhotoInfoRules::CheckText with the row's cap).
    static CPhotoInfoRules::Check CheckText(const _ITEMROW& item, int row, const QString& text);

    // The message that refuses a new 工事名称, or an empty text: empty, not one plain file name, or the
    // name of another folder of the archive folder (a change of letter case alone is no new name).
    static QString CheckName(const QString& name, const QString& currentName, const QString& archiveFolder);
    // False when both texts are dates and the start lies after the end.
    static bool CheckPeriod(const QString& start, const QString& end);
};
