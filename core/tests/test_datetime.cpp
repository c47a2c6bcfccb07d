/*
 * Checks parsing, formatting, validation, comparison and conversion of calendar times held as
 * SYSTEMTIME or FILETIME. Expected values are built with st and matched with sameTime, which also
 * covers the milliseconds that CompareSystemTime passes over. The parsers, formatters and
 * converters report success in their return value and write through a pointer, so a result is
 * compared only where the call is expected to succeed, except where a failure must also clear the
 * output. Apart from the current year, which fills in for a missing one, the results depend on
 * fixed inputs.
 */
#include "datetime.h"

#include <gtest/gtest.h>

namespace {
// Narrows the fields without checking them, so it can also build impossible dates such as month 0
// or February 30 for the tests that expect a refusal. The weekday is not filled in.
SYSTEMTIME st(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    SYSTEMTIME t;
    t.wYear = quint16(y);
    t.wMonth = quint16(mo);
    t.wDay = quint16(d);
    t.wHour = quint16(h);
    t.wMinute = quint16(mi);
    t.wSecond = quint16(s);
    t.wMilliseconds = quint16(ms);
    return t;
}

// CompareSystemTime ignores milliseconds, so they are compared here on their own; a difference in
// weekday still counts as equal.
bool sameTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return CompareSystemTime(a, b) == 0 && a.wMilliseconds == b.wMilliseconds;
}
} // namespace

TEST(DateTime, ParseDateTime)
{
    // Text such as "3/15" takes its year from the clock, so the expected value must as well.
    const int thisYear = QDate::currentDate().year();
    // A bad date fails the parse, but a time out of range does not: 25:61:70.150 leaves the date
    // at midnight. The figures after the point are a count of milliseconds, not a decimal
    // fraction, so .45 gives 45 and not 450.
    struct Case
    {
        QString text;
        bool ok;
        SYSTEMTIME expected;
    } cases[] = {
        {"2005/3/15 14:30", true, st(2005, 3, 15, 14, 30)},
        {"2005-03-15", true, st(2005, 3, 15)},
        {"2005.3.15 9:05:01", true, st(2005, 3, 15, 9, 5, 1)},
        {"3/15", true, st(thisYear, 3, 15)},
        {"2005/3/15 25:61:70.150", true, st(2005, 3, 15)},
        {"2005/3/15 10:20:30.45", true, st(2005, 3, 15, 10, 20, 30, 45)},
        {"20051/3/15", true, st(2005, 3, 15)}, // a fifth figure is dropped
        {"2005年3月15日", false, {}},
        {"2005/2/29", false, {}},
        {"2004/2/29", true, st(2004, 2, 29)},
        {"2005/13/01", false, {}},
        {"2005/4/31", false, {}},
        {"05/3/7", false, {}}, // a two-figure year
        {"2005", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SYSTEMTIME out;
        EXPECT_EQ(ParseDateTimeToSystemTime(c.text, &out), c.ok) << c.text.toStdString();
        if (c.ok) {
            EXPECT_TRUE(sameTime(out, c.expected))
                << c.text.toStdString() << " -> " << out.wYear << "/" << out.wMonth << "/" << out.wDay << " "
                << out.wHour << ":" << out.wMinute;
        }
    }
    // Starts at a value other than zero to show that empty text clears it. Empty text succeeds
    // here, while ParseDateTimeToSystemTime refuses it.
    FILETIME ft = FILETIME::fromValue(5);
    EXPECT_TRUE(ParseDateTime(QString(), &ft));
    EXPECT_TRUE(ft.isZero());
}

TEST(DateTime, FormatSystemTimeModes)
{
    // Month, day, hour and minute have one figure each, which shows where a mode pads: modes 3 to
    // 8 drop the zeros of the date but keep those of the time.
    const SYSTEMTIME t = st(2005, 3, 7, 9, 5, 1);
    const char* expected[] = {"2005/03/07 09:05:01", "2005/03/07 09:05", "2005/03/07",
                              "2005/3/7 09:05:01",   "2005/3/7 09:05",   "2005/3/7",
                              "05/3/7 09:05:01",     "05/3/7 09:05",     "05/3/7",
                              "20050307090501",      "20050307",         "2005/03/07 09:05:01"};
    for (int mode = 0; mode <= 11; ++mode) {
        QString out;
        EXPECT_TRUE(FormatSystemTime(t, &out, mode));
        EXPECT_EQ(out, QString::fromLatin1(expected[mode])) << mode;
    }
    // Day 0: year and month alone in the date-only modes, a failure elsewhere.
    const std::pair<int, const char*> monthOnly[] = {
        {2, "2005/03"}, {5, "2005/3"}, {8, "05/3"}, {10, "200503"}, {0, ""}, {1, ""}, {9, ""}};
    for (const auto& [mode, text] : monthOnly) {
        // Filled beforehand so that a failure is seen to empty the string instead of leaving the
        // old text.
        QString out = "stale";
        // An empty expected text stands for failure, so its first character also gives the
        // expected return value.
        EXPECT_EQ(FormatSystemTime(st(2005, 3, 0), &out, mode), *text != 0) << mode;
        EXPECT_EQ(out, QString::fromLatin1(text)) << mode;
    }
    QString out = "stale";
    // Day 30 of February fails even in a date-only mode; the leniency for day 0 does not extend to
    // other impossible days.
    EXPECT_FALSE(FormatSystemTime(st(2005, 2, 30), &out, 2));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(FormatFileTime(FILETIME(), &out, 0));
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(t, &ft));
    EXPECT_TRUE(FormatFileTime(ft, &out, 1));
    EXPECT_EQ(out, QStringLiteral("2005/03/07 09:05"));
}

TEST(DateTime, Validity)
{
    // A century is a leap year only when 400 divides it, hence 2000 but not 1900 or 2100. Year 0
    // is refused, and 2500 passes where 2501 does not.
    const std::pair<SYSTEMTIME, bool> cases[] = {
        {st(2000, 2, 29), true},     {st(1900, 2, 29), false},       {st(2100, 2, 29), false},
        {st(2004, 2, 29), true},     {st(2005, 4, 31), false},       {st(2005, 12, 31, 23, 59, 59), true},
        {st(2005, 1, 1, 24), false}, {st(2005, 1, 1, 0, 60), false}, {st(0, 1, 1), false},
        {st(2500, 12, 31), true},    {st(2501, 1, 1), false},        {st(2005, 0, 1), false},
    };
    for (const auto& [t, valid] : cases)
        EXPECT_EQ(IsValidSystemTime(t), valid) << t.wYear << "/" << t.wMonth << "/" << t.wDay;
    EXPECT_FALSE(IsValidFileTime(FILETIME()));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
}

TEST(DateTime, CompareIgnoresWeekdayAndMilliseconds)
{
    SYSTEMTIME a = st(2005, 3, 7, 9, 5, 1, 10);
    SYSTEMTIME b = st(2005, 3, 7, 9, 5, 1, 900);
    b.wDayOfWeek = 4;
    EXPECT_EQ(CompareSystemTime(a, b), 0);
    EXPECT_EQ(CompareSystemTime(st(2005, 3, 7), st(2005, 3, 8)), -1);
    // A later field counts only while the earlier ones are equal: 2006 wins although its month,
    // day and time are all smaller.
    EXPECT_EQ(CompareSystemTime(st(2006, 1, 1), st(2005, 12, 31, 23, 59, 59)), 1);
    EXPECT_EQ(CompareSystemTime(st(2005, 3, 7, 9, 5, 2), st(2005, 3, 7, 9, 5, 1)), 1);
}

TEST(DateTime, ParseYmd)
{
    // Takes six or eight digits and nothing else: seven fail, and so does "2005 3 7", which is
    // eight characters long. A two-figure year belongs to the 2000s, so 99 becomes 2099.
    const std::tuple<QString, bool, SYSTEMTIME> cases[] = {
        {"050307", true, st(2005, 3, 7)},
        {"20050307", true, st(2005, 3, 7)},
        {"20050230", false, {}},
        {"2005037", false, {}},
        {"2005 3 7", false, {}},
        {"05a307", false, {}},
        {"", false, {}},
        {"991231", true, st(2099, 12, 31)},
    };
    for (const auto& [text, ok, expected] : cases) {
        SYSTEMTIME out;
        EXPECT_EQ(ParseYmdToSystemTime(text, &out), ok) << text.toStdString();
        if (ok) {
            EXPECT_TRUE(sameTime(out, expected)) << text.toStdString();
        }
    }
}

TEST(DateTime, FileTimeConversions)
{
    // 1601-01-01 00:00 is zero; the epoch difference to 1970 is 11644473600 seconds.
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(st(1601, 1, 1), &ft));
    EXPECT_EQ(ft.value(), 0u);
    ASSERT_TRUE(SystemTimeToFileTime(st(1970, 1, 1), &ft));
    // In units of 100 ns: 11644473600 seconds times 10,000,000.
    EXPECT_EQ(ft.value(), 116444736000000000ULL);
    // The count starts at 1601 and is unsigned, so an earlier day has no value.
    EXPECT_FALSE(SystemTimeToFileTime(st(1600, 12, 31), &ft));

    const SYSTEMTIME samples[] = {st(2005, 3, 7, 9, 5, 1, 250), st(2000, 2, 29, 23, 59, 59),
                                  st(2099, 12, 31)};
    for (const SYSTEMTIME& t : samples) {
        ASSERT_TRUE(SystemTimeToFileTime(t, &ft));
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(ft, &back));
        EXPECT_TRUE(sameTime(back, t));
        // QDate counts Monday as 1 to Sunday as 7, while wDayOfWeek has Sunday as 0; the remainder
        // maps 7 to 0 and leaves the others.
        EXPECT_EQ(back.wDayOfWeek, QDate(t.wYear, t.wMonth, t.wDay).dayOfWeek() % 7);
        // Both routes to a QDateTime must meet, and the way back must give the same tick count,
        // with the 250 ms of the first sample intact.
        EXPECT_EQ(DateTimeFromFileTime(ft), DateTimeFromSystemTime(t));
        EXPECT_EQ(FileTimeFromDateTime(DateTimeFromSystemTime(t)), ft);
    }
}
