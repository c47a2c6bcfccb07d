#pragma once
// Dates in the Japanese era calendar, as Windows formats them with the alternative calendar of a
// Japanese user locale. One era table serves every program.

#include "wintypes.h"

#include <QDate>
#include <QString>

// The picture of an order year ("令和06年度") and of a cover date ("令和06年04月01日(月)").
inline constexpr const char kEraYearPicture[] = "ggyy'年度'";
inline constexpr const char kEraDatePicture[] = "ggyy'年'MM'月'dd'日('ddd')'";

// The era holding a date: its name and the year within it (the era's first year is 1). False for
// an invalid date or one before the first era (明治, 1868-09-08).
bool JapaneseEraOf(const QDate& date, QString* eraName, int* eraYear);

// Formats a date with a Windows date picture: g/gg era name, y era year, yy era year with at least
// two figures, M/MM month, d/dd day, ddd/dddd day of the week ("月", "月曜日"), text in single
// quotes copied ('' is a quote). The first year of an era prints as 1 or 01, never "元". An empty
// text for a date the era calendar cannot hold.
QString FormatEraDate(const QDate& date, const QString& picture);

// An album cover's order year in era form ("令和06年度"); empty outside 1901 .. 2099.
QString EraOrderYearText(int orderYear);
// A stored date in era form ("令和06年04月01日(月)"); empty when the date is not valid.
QString EraDateText(const SYSTEMTIME& date);
