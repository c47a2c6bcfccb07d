/*
 * Converts local calendar times between SYSTEMTIME fields, 100-nanosecond FILETIME counts,
 * QDateTime and text. The conversions go through a day number counted from 1970, shifted to 1601
 * for a FILETIME, and the parsers of non-null text end in SystemTimeToFileTime, whose date check
 * decides what they accept. A zero FILETIME stands for no time, yet FileTimeToSystemTime itself
 * reads it as 1601-01-01, so callers that need the difference test for zero first.
 */
#include "datetime.h"

namespace {

constexpr quint64 kTicksPerMillisecond = 10000;
constexpr quint64 kTicksPerDay = 864000000000ULL;
constexpr int kFirstYear = 1601;
// The last whole year whose tick counts stay below 2^63, the limit FileTimeToSystemTime accepts;
// 2^63 itself falls in 30828.
constexpr int kMaxFileTimeYear = 30827;
constexpr int kMaxFieldFigures = 4;

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day comes last and January and February belong to
    // the year before: 1970-01-01 is handled in year 1969.
    y -= m <= 2;
    // An era is 400 years, or 146097 days; the -399 makes the division round down for negative
    // years.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Five months from March on have 153 days, which gives the month's offset without a table: for
    // January, (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The last constant moves day 0 to 1970-01-01: 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + qint64(doe) - 719468;
}

// Inverse of daysFromCivil, with the same March-based years and 400-year eras.
void civilFromDays(qint64 z, int& year, int& month, int& day)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term keeps an era's final day,
    // 146096, in year 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(qint64(yoe) + era * 400 + (month <= 2));
}

// -134774, since 1601 lies before 1970: subtracting it turns a day number into days since 1601,
// adding it goes back.
const qint64 kEpoch1601 = daysFromCivil(kFirstYear, 1, 1);

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year))
        return 29;
    // The month must be 1 to 12 here; dateExists tests that before it calls.
    return days[month - 1];
}

bool dateExists(int year, int month, int day)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

int compareField(int a, int b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The year range differs from that of the conversions: 1500 is valid here but has no FILETIME,
// while 2600 converts but is not valid here.
bool IsValidSystemTime(const SYSTEMTIME& t)
{
    if (t.wYear < 1 || t.wYear > 2500)
        return false;
    if (!dateExists(t.wYear, t.wMonth, t.wDay))
        return false;
    return t.wHour <= 23 && t.wMinute <= 59 && t.wSecond <= 59;
}

bool IsValidFileTime(const FILETIME& time)
{
    SYSTEMTIME st;
    return !time.isZero() && FileTimeToSystemTime(time, &st) && IsValidSystemTime(st);
}

int CompareSystemTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    const int fields[][2] = {{a.wYear, b.wYear}, {a.wMonth, b.wMonth},   {a.wDay, b.wDay},
                             {a.wHour, b.wHour}, {a.wMinute, b.wMinute}, {a.wSecond, b.wSecond}};
    // The most significant field comes first, so the first difference decides.
    for (const auto& f : fields) {
        if (const int r = compareField(f[0], f[1]))
            return r;
    }
    return 0;
}

bool SystemTimeToFileTime(const SYSTEMTIME& in, FILETIME* out)
{
    if (in.wYear < kFirstYear || in.wYear > kMaxFileTimeYear || !dateExists(in.wYear, in.wMonth, in.wDay))
        return false;
    if (in.wHour > 23 || in.wMinute > 59 || in.wSecond > 59 || in.wMilliseconds > 999)
        return false;
    const quint64 days = quint64(daysFromCivil(in.wYear, in.wMonth, in.wDay) - kEpoch1601);
    const quint64 ms = ((quint64(in.wHour) * 60 + in.wMinute) * 60 + in.wSecond) * 1000 + in.wMilliseconds;
    // Written only on success: a failing call leaves the caller's value as it was, and a null out
    // just tests the time.
    if (out)
        *out = FILETIME::fromValue(days * kTicksPerDay + ms * kTicksPerMillisecond);
    return true;
}

bool FileTimeToSystemTime(const FILETIME& in, SYSTEMTIME* out)
{
    const quint64 value = in.value();
    // Counts with the top bit set are refused; below that the year is at most 30828 and fits its
    // 16-bit field.
    if (value >= 0x8000000000000000ULL)
        return false;
    const qint64 days = qint64(value / kTicksPerDay);
    // Ticks below a whole millisecond are dropped, so converting back can give a slightly smaller
    // count.
    quint64 ms = (value % kTicksPerDay) / kTicksPerMillisecond;
    SYSTEMTIME st;
    int y = 0, m = 0, d = 0;
    civilFromDays(days + kEpoch1601, y, m, d);
    st.wYear = quint16(y);
    st.wMonth = quint16(m);
    st.wDay = quint16(d);
    st.wDayOfWeek = quint16((days + 1) % 7); // 1601-01-01 was a Monday
    st.wMilliseconds = quint16(ms % 1000);
    ms /= 1000;
    st.wSecond = quint16(ms % 60);
    ms /= 60;
    st.wMinute = quint16(ms % 60);
    st.wHour = quint16(ms / 60);
    if (out)
        *out = st;
    return true;
}

SYSTEMTIME SystemTimeFromDateTime(const QDateTime& local)
{
    SYSTEMTIME st;
    if (!local.isValid())
        return st;
    const QDate d = local.date();
    const QTime t = local.time();
    st.wYear = quint16(d.year());
    st.wMonth = quint16(d.month());
    st.wDay = quint16(d.day());
    // Qt numbers Monday 1 to Sunday 7; the remainder makes Sunday 0, as SYSTEMTIME has it.
    st.wDayOfWeek = quint16(d.dayOfWeek() % 7);
    st.wHour = quint16(t.hour());
    st.wMinute = quint16(t.minute());
    st.wSecond = quint16(t.second());
    st.wMilliseconds = quint16(t.msec());
    return st;
}

QDateTime DateTimeFromSystemTime(const SYSTEMTIME& st)
{
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay),
                     QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}

FILETIME FileTimeFromDateTime(const QDateTime& local)
{
    FILETIME ft;
    // The result can be ignored because ft keeps its default value when the conversion fails.
    SystemTimeToFileTime(SystemTimeFromDateTime(local), &ft);
    return ft;
}

QDateTime DateTimeFromFileTime(const FILETIME& time)
{
    SYSTEMTIME st;
    if (time.isZero() || !FileTimeToSystemTime(time, &st))
        return QDateTime();
    return DateTimeFromSystemTime(st);
}

bool ParseDateTime(const QString& text, FILETIME* out)
{
    // Only a null text means "no time". An empty but non-null text goes on and fails at the month
    // check.
    if (text.isNull()) {
        if (out)
            *out = FILETIME();
        return true;
    }
    int date[3] = {};
    int time[4] = {};
    int dateCount = 0;
    int timeCount = 0;
    int pending = 0;
    int figures = 0;
    // Stores the pending number in the next free field, the three date fields first and then the
    // four time fields; further numbers are dropped.
    auto close = [&]() {
        if (dateCount < 3)
            date[dateCount++] = pending;
        else if (timeCount < 4)
            time[timeCount++] = pending;
        pending = 0;
        figures = 0;
    };
    for (QChar c : text) {
        if (c >= '0' && c <= '9') {
            // Figures after the fourth are ignored, which bounds the number at 9999. "20050315"
            // therefore reads as year 2005 without a month and fails; ParseYmd takes that form.
            if (figures < kMaxFieldFigures) {
                pending = pending * 10 + (c.unicode() - '0');
                ++figures;
            }
            continue;
        }
        // A space ends a date field only after a figure, so the one in "2005/ 3/15" does no harm.
        // In the time part only ':' and '.' separate.
        if (dateCount < 3) {
            if (c == '-' || c == '.' || c == '/' || c == ':' || (c == ' ' && figures > 0))
                close();
        } else if (c == ':' || c == '.') {
            close();
        }
    }
    // Must be read before the closing call, which can raise dateCount to 3.
    const bool endedInDate = dateCount < 3;
    close(); // the pending number closes the element that is due

    int year = date[0];
    int month = date[1];
    int day = date[2];
    // Two fields are month and day: "3/15" leaves date = {3, 15, 0}, which is shifted behind the
    // current year.
    if (endedInDate && dateCount == 2) {
        year = QDate::currentDate().year();
        month = date[0];
        day = date[1];
    }
    // A coarse check: 2005/2/30 passes here and is refused by SystemTimeToFileTime, as is a
    // two-digit year, which is taken literally.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    SYSTEMTIME st;
    st.wYear = quint16(qBound(0, year, 0xFFFF));
    st.wMonth = quint16(month);
    st.wDay = quint16(day);
    // An hour, minute or second out of range becomes 0 instead of failing the parse: "2005/3/15
    // 25:10" gives 00:10.
    st.wHour = quint16(time[0] > 23 ? 0 : time[0]);
    st.wMinute = quint16(time[1] >= 60 ? 0 : time[1]);
    st.wSecond = quint16(time[2] >= 60 ? 0 : time[2]);
    st.wMilliseconds = quint16(time[3] >= 100 ? 0 : time[3]);
    FILETIME ft;
    if (!SystemTimeToFileTime(st, &ft))
        return false;
    if (out)
        *out = ft;
    return true;
}

bool ParseDateTimeToSystemTime(const QString& text, SYSTEMTIME* out)
{
    // Handled here because the zero FILETIME that ParseDateTime gives for a null text would
    // convert to 1601-01-01.
    if (text.isNull()) {
        if (out)
            *out = SYSTEMTIME();
        return true;
    }
    FILETIME ft;
    return ParseDateTime(text, &ft) && FileTimeToSystemTime(ft, out);
}

bool ParseYmd(const QString& text, FILETIME* out)
{
    if (text.size() != 6 && text.size() != 8)
        return false;
    for (QChar c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    const bool shortYear = text.size() == 6;
    const int yearLength = shortYear ? 2 : 4;
    SYSTEMTIME st;
    // "050315" gives 5 + 2000 = 2005, then month 03 and day 15 from the next two pairs.
    st.wYear = quint16(text.left(yearLength).toInt() + (shortYear ? 2000 : 0));
    st.wMonth = quint16(text.mid(yearLength, 2).toInt());
    st.wDay = quint16(text.mid(yearLength + 2, 2).toInt());
    FILETIME ft;
    if (!SystemTimeToFileTime(st, &ft))
        return false;
    if (out)
        *out = ft;
    return true;
}

bool ParseYmdToSystemTime(const QString& text, SYSTEMTIME* out)
{
    FILETIME ft;
    // The way through FILETIME also fills in the day of the week, which ParseYmd does not set.
    return ParseYmd(text, &ft) && FileTimeToSystemTime(ft, out);
}

bool FormatSystemTime(const SYSTEMTIME& t, QString* out, int mode)
{
    if (out)
        out->clear();
    const bool dateOnlyMode = mode == 2 || mode == 5 || mode == 8 || mode == 10;
    // A day of 0 would fail the validity check, so a copy with day 1 is checked, while the text is
    // built from t.
    SYSTEMTIME check = t;
    if (t.wDay == 0) {
        if (!dateOnlyMode)
            return false;
        check.wDay = 1;
    }
    if (!IsValidSystemTime(check))
        return false;
    const int y = t.wYear, mo = t.wMonth, d = t.wDay, h = t.wHour, mi = t.wMinute, s = t.wSecond;
    const int yy = y % 100;
    QString text;
    if (d == 0) {
        switch (mode) {
        case 2:
            text = QString::asprintf("%04d/%02d", y, mo);
            break;
        case 5:
            text = QString::asprintf("%04d/%d", y, mo);
            break;
        case 8:
            text = QString::asprintf("%02d/%d", yy, mo);
            break;
        // Only mode 10 gets here, as the other modes without a day of their own were refused
        // above.
        default:
            text = QString::asprintf("%04d%02d", y, mo);
            break;
        }
    } else {
        switch (mode) {
        case 1:
            text = QString::asprintf("%04d/%02d/%02d %02d:%02d", y, mo, d, h, mi);
            break;
        case 2:
            text = QString::asprintf("%04d/%02d/%02d", y, mo, d);
            break;
        case 3:
            text = QString::asprintf("%04d/%d/%d %02d:%02d:%02d", y, mo, d, h, mi, s);
            break;
        case 4:
            text = QString::asprintf("%04d/%d/%d %02d:%02d", y, mo, d, h, mi);
            break;
        case 5:
            text = QString::asprintf("%04d/%d/%d", y, mo, d);
            break;
        case 6:
            text = QString::asprintf("%02d/%d/%d %02d:%02d:%02d", yy, mo, d, h, mi, s);
            break;
        case 7:
            text = QString::asprintf("%02d/%d/%d %02d:%02d", yy, mo, d, h, mi);
            break;
        case 8:
            text = QString::asprintf("%02d/%d/%d", yy, mo, d);
            break;
        case 9:
            text = QString::asprintf("%04d%02d%02d%02d%02d%02d", y, mo, d, h, mi, s);
            break;
        case 10:
            text = QString::asprintf("%04d%02d%02d", y, mo, d);
            break;
        // Mode 0 and unknown modes share the full format.
        default:
            text = QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
            break;
        }
    }
    if (out)
        *out = text;
    return true;
}

bool FormatFileTime(const FILETIME& time, QString* out, int mode)
{
    SYSTEMTIME st;
    if (time.isZero() || !FileTimeToSystemTime(time, &st)) {
        if (out)
            out->clear();
        return false;
    }
    return FormatSystemTime(st, out, mode);
}
