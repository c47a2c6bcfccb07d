/*
 * Checks how Gregorian dates become Japanese era text, through a picture string, as a bare era
 * name and year, from an order year and from a stored SYSTEMTIME. The tables sit on both sides of
 * each era's first day, where an error of one day shows. Dates before the first era and dates that
 * do not exist must give an empty text or false.
 */
#include "eradate.h"

#include <gtest/gtest.h>

TEST(EraDate, EraBoundariesAndPictures)
{
    const QString year = QString::fromUtf8(kEraYearPicture);
    const QString full = QString::fromUtf8(kEraDatePicture);
    struct Case
    {
        QDate date;
        QString picture;
        QString expected;
    } cases[] = {
        // Each era starts on its own day; the day before still belongs to the era before.
        {QDate(1868, 9, 7), year, ""},
        {QDate(1868, 9, 8), year, "明治01年度"},
        {QDate(1912, 7, 29), year, "明治45年度"},
        {QDate(1912, 7, 30), year, "大正01年度"},
        {QDate(1926, 12, 24), year, "大正15年度"},
        {QDate(1926, 12, 25), year, "昭和01年度"},
        {QDate(1989, 1, 7), year, "昭和64年度"},
        {QDate(1989, 1, 8), year, "平成01年度"},
        {QDate(2019, 1, 1), year, "平成31年度"},
        {QDate(2019, 4, 30), year, "平成31年度"},
        {QDate(2019, 5, 1), year, "令和01年度"},
        {QDate(2024, 1, 1), year, "令和06年度"},
        {QDate(2117, 1, 1), year, "令和99年度"},
        {QDate(2118, 1, 1), year, "令和100年度"},
        {QDate(2024, 4, 1), full, "令和06年04月01日(月)"},
        {QDate(2019, 5, 5), full, "令和01年05月05日(日)"},
        {QDate(1989, 1, 7), full, "昭和64年01月07日(土)"},
        {QDate(2000, 2, 29), full, "平成12年02月29日(火)"},
        {QDate(2024, 4, 3), "gg y'年'M'月'd'日' dddd", "令和 6年4月3日 水曜日"},
        {QDate(2024, 4, 3), "'It''s' yy", "It's 06"},
        {QDate(2024, 4, 3), "gg'unterminated", "令和unterminated"},
        {QDate(), full, ""},
        {QDate(1500, 1, 1), full, ""},
    };
    // The era year is the calendar year less the era's first year plus one: 2024 - 2019 + 1 = 6.
    // The yy field pads to two digits but does not cut, so 2118 gives 100. In a picture, quoted
    // text is copied as it stands, a doubled quote inside it gives one quote, and an unclosed
    // quote runs to the end.
    for (const Case& c : cases)
        EXPECT_EQ(FormatEraDate(c.date, c.picture), c.expected)
            << c.date.toString(Qt::ISODate).toStdString() << " " << c.picture.toStdString();
}

TEST(EraDate, EraOfGivesNameAndYear)
{
    QString name;
    int year = 0;
    ASSERT_TRUE(JapaneseEraOf(QDate(1926, 12, 31), &name, &year));
    EXPECT_EQ(name, "昭和");
    EXPECT_EQ(year, 1);
    // The first era starts on 8 September 1868, so January of that year has none.
    EXPECT_FALSE(JapaneseEraOf(QDate(1868, 1, 1), &name, &year));
}

TEST(EraDate, CoverYearsAndStoredDates)
{
    const struct
    {
        int orderYear;
        const char* expected;
    } years[] = {{1900, ""}, {1901, "明治34年度"}, {2019, "平成31年度"}, {2099, "令和81年度"}, {2100, ""}, {0, ""}};
    // A bare year has no day to pick the era by: 2019 must read as 平成31, the era in force before 1
    // May. Years outside 1901 to 2099 give an empty text.
    for (const auto& c : years)
        EXPECT_EQ(EraOrderYearText(c.orderYear), QString::fromUtf8(c.expected)) << c.orderYear;

    // The day of the week stays out of the stored value, so the weekday in the expected text has
    // to come from the date itself.
    const auto stored = [](int year, int month, int day) {
        SYSTEMTIME t;
        t.wYear = quint16(year);
        t.wMonth = quint16(month);
        t.wDay = quint16(day);
        return t;
    };
    const struct
    {
        SYSTEMTIME date;
        const char* expected;
    } dates[] = {{stored(2024, 4, 1), "令和06年04月01日(月)"},
                 {stored(2019, 4, 30), "平成31年04月30日(火)"},
                 {stored(2023, 2, 29), ""},
                 {stored(1800, 1, 1), ""},
                 {SYSTEMTIME(), ""}};
    for (const auto& c : dates)
        EXPECT_EQ(EraDateText(c.date), QString::fromUtf8(c.expected))
            << c.date.wYear << "-" << c.date.wMonth << "-" << c.date.wDay;
}
