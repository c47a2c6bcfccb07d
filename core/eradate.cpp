/*
 * Turns calendar dates into era text in two stages: a table lookup finds the era and the year in
 * it, then a picture is read run by run and its letters are replaced by fields. The two text
 * functions at the end check their input and pass a fixed picture to the same formatter. A date
 * that cannot be shown gives an empty text at each level.
 */
#include "eradate.h"

#include "datetime.h"

namespace {
struct Era
{
    const char* name;
    int year, month, day;
};

// Newest first.
const Era kEras[] = {
    {"令和", 2019, 5, 1},  {"平成", 1989, 1, 8}, {"昭和", 1926, 12, 25},
    {"大正", 1912, 7, 30}, {"明治", 1868, 9, 8},
};

// Indexed by QDate::dayOfWeek() - 1, which counts from Monday as 1, so Monday has to stay first.
const char* const kDayNames[] = {"月", "火", "水", "木", "金", "土", "日"};

int RunLength(const QString& picture, int from)
{
    int end = from;
    while (end < picture.size() && picture.at(end) == picture.at(from))
        ++end;
    return end - from;
}

QString Padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}
} // namespace

bool JapaneseEraOf(const QDate& date, QString* eraName, int* eraYear)
{
    if (!date.isValid())
        return false;
    // The newest-first order makes the first start that is not after the date the right one:
    // 2019-04-30 passes over 令和, stops at 平成 and gives year 2019 - 1989 + 1 = 31.
    for (const Era& era : kEras) {
        const QDate start(era.year, era.month, era.day);
        if (date < start)
            continue;
        if (eraName)
            *eraName = QString::fromUtf8(era.name);
        if (eraYear)
            *eraYear = date.year() - era.year + 1;
        return true;
    }
    return false;
}

QString FormatEraDate(const QDate& date, const QString& picture)
{
    QString eraName;
    int eraYear = 0;
    if (!JapaneseEraOf(date, &eraName, &eraYear))
        return {};
    QString out;
    for (int i = 0; i < picture.size();) {
        const QChar c = picture.at(i);
        if (c == QLatin1Char('\'')) {
            // A doubled quote adds one quote and goes on, a single one ends the text. An unclosed
            // text runs to the end of the picture.
            int j = i + 1;
            for (; j < picture.size(); ++j) {
                if (picture.at(j) != QLatin1Char('\''))
                    out += picture.at(j);
                else if (j + 1 < picture.size() && picture.at(j + 1) == QLatin1Char('\''))
                    out += picture.at(++j);
                else
                    break;
            }
            i = j + 1;
            continue;
        }
        const int run = RunLength(picture, i);
        switch (c.unicode()) {
        case 'g':
            out += eraName;
            break;
        case 'y':
            out += Padded(eraYear, run >= 2 ? 2 : 1);
            break;
        case 'M':
            out += Padded(date.month(), run >= 2 ? 2 : 1);
            break;
        case 'd':
            // For the 5th, d gives 5 and dd gives 05; three letters give the bare day name and
            // four or more add 曜日.
            if (run >= 3)
                out += QString::fromUtf8(kDayNames[date.dayOfWeek() - 1]) +
                       (run >= 4 ? QStringLiteral("曜日") : QString());
            else
                out += Padded(date.day(), run);
            break;
        default:
            out += picture.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

QString EraOrderYearText(int orderYear)
{
    if (orderYear < 1901 || orderYear > 2099)
        return {};
    // January 1 stands for the whole year, so order year 2019 reads 平成31年度.
    return FormatEraDate(QDate(orderYear, 1, 1), QString::fromUtf8(kEraYearPicture));
}

QString EraDateText(const SYSTEMTIME& date)
{
    if (!IsValidSystemTime(date))
        return {};
    return FormatEraDate(QDate(date.wYear, date.wMonth, date.wDay), QString::fromUtf8(kEraDatePicture));
}
