#pragma once
// Dates as the program handles them: local time as given, no time-zone conversion.
// A FILETIME counts 100-nanosecond steps from 1601-01-01 00:00 of that same local clock.

#include "wintypes.h"

#include <QDateTime>
#include <QString>

bool IsLeapYear(int year);
// Year 1..2500, month 1..12, day within the month, hour <= 23, minute and second <= 59.
bool IsValidSystemTime(const SYSTEMTIME& time);
// False for a zero FILETIME, else whether its conversion is a valid time.
bool IsValidFileTime(const FILETIME& time);
// -1, 0 or 1 by year, month, day, hour, minute and second (day of week and milliseconds ignored).
int CompareSystemTime(const SYSTEMTIME& a, const SYSTEMTIME& b);

// Conversions; false for a date that does not exist or lies before 1601.
bool SystemTimeToFileTime(const SYSTEMTIME& in, FILETIME* out);
bool FileTimeToSystemTime(const FILETIME& in, SYSTEMTIME* out);
FILETIME FileTimeFromDateTime(const QDateTime& local);
QDateTime DateTimeFromFileTime(const FILETIME& time);
SYSTEMTIME SystemTimeFromDateTime(const QDateTime& local);
QDateTime DateTimeFromSystemTime(const SYSTEMTIME& time);

// Parses "2005/3/15 14:30", "2005-03-15", "3/15" (this year) and the like. A null text gives a
// zero time and true.
bool ParseDateTime(const QString& text, FILETIME* out);
bool ParseDateTimeToSystemTime(const QString& text, SYSTEMTIME* out);
// "YYMMDD" (year 2000 + YY) or "YYYYMMDD"; figures only.
bool ParseYmd(const QString& text, FILETIME* out);
bool ParseYmdToSystemTime(const QString& text, SYSTEMTIME* out);

// Formats in one of eleven modes (0: "2005/03/07 09:05:01" ... 10: "20050307"). A day of 0 is
// allowed in the date-only modes 2, 5, 8 and 10, which then print year and month alone.
// An invalid time gives an empty text and false.
bool FormatSystemTime(const SYSTEMTIME& time, QString* out, int mode);
bool FormatFileTime(const FILETIME& time, QString* out, int mode);
