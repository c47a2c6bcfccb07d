/*
 * Maps grid rows 1 to 13 to the album header: row 1 is the order year, rows 6 and 7 are dates and
 * the others are texts. RowText and StoreRow go through the same two field finders, so a row reads
 * from and writes to the same field. The cover functions translate between the grid's "shown" and
 * the header's "hidden" flags.
 */
#include "albuminforules.h"

#include "datetime.h"
#include "texthelpers.h"

namespace AlbumInfoRules {
namespace {
constexpr int kFirstYear = 1901;
constexpr int kLastYear = 2199;

// Returns null for the year, for the date rows and for rows out of range, which the callers take
// as "no text here".
QString* TextField(AlbumHeader* header, int row)
{
    switch (row) {
    case 2:
        return &header->projectNumber;
    case 3:
        return &header->routeName;
    case 4:
        return &header->projectName;
    case 5:
        return &header->projectPlace;
    case 8:
        return &header->clientMajor;
    case 9:
        return &header->clientMiddle;
    case 10:
        return &header->clientMinor;
    case 11:
        return &header->clientCode;
    case 12:
        return &header->contractorName;
    case 13:
        return &header->contractorCode;
    default:
        return nullptr;
    }
}

SYSTEMTIME* DateField(AlbumHeader* header, int row)
{
    return row == kStartRow ? &header->startDate : row == kEndRow ? &header->endDate : nullptr;
}

bool ValidRow(int row)
{
    return row >= 1 && row <= kRowCount;
}
} // namespace

QString RowText(const AlbumHeader& header, int row)
{
    // The field finders take a writable header so that StoreRow can share them. The fields are
    // only read here.
    auto* h = const_cast<AlbumHeader*>(&header);
    if (row == kYearRow)
        return header.orderYear >= kFirstYear && header.orderYear <= kLastYear
                   ? QString::number(header.orderYear)
                   : QString();
    if (SYSTEMTIME* date = DateField(h, row)) {
        QString text;
        FormatSystemTime(*date, &text, 2);
        return text;
    }
    QString* field = TextField(h, row);
    return field ? *field : QString();
}

void StoreRow(AlbumHeader* header, int row, const QString& text)
{
    if (row == kYearRow) {
        // A header year of 2500 reads as an empty cell, so storing that cell untouched keeps 2500.
        // Typing 2024 replaces it, and clearing a visible 2020 does overwrite the year.
        const bool hidden = header->orderYear < kFirstYear || header->orderYear > kLastYear;
        if (!(text.isEmpty() && hidden))
            header->orderYear = ParseInt(text);
        return;
    }
    if (SYSTEMTIME* date = DateField(header, row)) {
        SYSTEMTIME parsed;
        *date = !text.isEmpty() && ParseDateTimeToSystemTime(text, &parsed) ? parsed : SYSTEMTIME{};
        return;
    }
    if (QString* field = TextField(header, row))
        *field = text;
}

QString CoverText(const AlbumHeader& header, int row)
{
    if (!ValidRow(row))
        return QString();
    // The meaning is inverted: a flag of 1 gives "0", and any other value counts as shown.
    return header.hideOnCover[size_t(row - 1)] == 1 ? QStringLiteral("0") : QStringLiteral("1");
}

void StoreCover(AlbumHeader* header, int row, const QString& text)
{
    // Text that parses to 0 hides the item; any other number shows it. Rows out of range are
    // ignored.
    if (ValidRow(row))
        header->hideOnCover[size_t(row - 1)] = ParseInt(text) == 0 ? 1 : 0;
}

QString ProjectFolderField(const QString& relativeFolder)
{
    // "archive/project/" becomes "archive\project\"; the closing separator stays.
    return QString(relativeFolder).replace(QLatin1Char('/'), QLatin1Char('\\'));
}
} // namespace AlbumInfoRules
