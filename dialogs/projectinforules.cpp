/*
 * Maps the 25 grid rows to the fields of the information block and checks the texts typed into
 * them. One table, kRows, gives the field, cap and name of each row. The year and the two dates
 * have no text field there, so RowText and StoreRow handle them before they touch the table. The
 * functions keep no state; only CheckName looks at the disk.
 */
#include "projectinforules.h"

#include "datetime.h"
#include "photodata.h"
#include "projectstore.h"
#include "texthelpers.h"

#include <QDir>
#include <QFileInfo>
#include <iterator>

namespace {

// A year outside this range is shown as an empty row, and StoreRow uses the same limits to
// recognise that case.
constexpr int kFirstYear = 1901;
constexpr int kLastYear = 2199;

// The text fields of rows 1..25 (null for the year and the dates) and their caps.
struct InfoTextRow
{
    // A pointer to member, so one table serves whichever block is passed in.
    QString _TOVIKINFO::*field;
    int cap;
    const char16_t* name;
};
// The position is the row number less one, so the order must agree with kYearRow, kNameRow,
// kStartRow and kEndRow. Only rows 1, 6 and 7 may have a null field: every other row is read and
// written through its pointer.
const InfoTextRow kRows[CProjectInfoRules::kRowCount] = {
    {nullptr, 0, u"発注年度"},
    {&_TOVIKINFO::ProjectNo, TovikInfoCap::ProjectNo, u"工事番号"},
    {&_TOVIKINFO::RiverRoute, TovikInfoCap::RiverRoute, u"河川-路線名等"},
    {&_TOVIKINFO::ProjectName, TovikInfoCap::ProjectName, u"工事名称"},
    {&_TOVIKINFO::ProjectPlace, TovikInfoCap::ProjectPlace, u"工事箇所"},
    {nullptr, 0, u"工期開始日"},
    {nullptr, 0, u"工期終了日"},
    {&_TOVIKINFO::ClientClass1, TovikInfoCap::ClientClass, u"発注者-大分類"},
    {&_TOVIKINFO::ClientClass2, TovikInfoCap::ClientClass, u"発注者-中分類"},
    {&_TOVIKINFO::ClientClass3, TovikInfoCap::ClientClass, u"発注者-小分類"},
    {&_TOVIKINFO::ClientCode, TovikInfoCap::ClientCode, u"発注者コード"},
    {&_TOVIKINFO::Contractor, TovikInfoCap::Contractor, u"請負者名"},
    {&_TOVIKINFO::ContractorCode, TovikInfoCap::ContractorCode, u"請負者コード"},
    {&_TOVIKINFO::RegistrationNo, TovikInfoCap::RegistrationNo, u"工事実績システム登録番号"},
    {&_TOVIKINFO::Remarks, TovikInfoCap::Remarks, u"請負者備考"},
    {&_TOVIKINFO::ProjectField, TovikInfoCap::ProjectField, u"工事分野"},
    {&_TOVIKINFO::ProjectIndustry, TovikInfoCap::ProjectIndustry, u"工事業種"},
    {&_TOVIKINFO::WorkType, TovikInfoCap::WorkType, u"工種"},
    {&_TOVIKINFO::WorkMethod, TovikInfoCap::WorkMethod, u"工法型式"},
    {&_TOVIKINFO::AddressCode, TovikInfoCap::AddressCode, u"住所コード"},
    {&_TOVIKINFO::ProjectContent, TovikInfoCap::ProjectContent, u"工事内容"},
    {&_TOVIKINFO::WestLon, TovikInfoCap::Coordinate, u"西側境界座標経度"},
    {&_TOVIKINFO::EastLon, TovikInfoCap::Coordinate, u"東側境界座標経度"},
    {&_TOVIKINFO::NorthLat, TovikInfoCap::Coordinate, u"北側境界座標緯度"},
    {&_TOVIKINFO::SouthLat, TovikInfoCap::Coordinate, u"南側境界座標緯度"},
};

bool ValidRow(int row)
{
    return row >= 1 && row <= CProjectInfoRules::kRowCount;
}

// Any row but the start row gives the end date, so callers test IsDateRow first.
SYSTEMTIME* DateField(_TOVIKINFO* info, int row)
{
    return row == CProjectInfoRules::kStartRow ? &info->StartDate : &info->EndDate;
}

} // namespace

QString CProjectInfoRules::RowText(const _TOVIKINFO& info, int row)
{
    if (!ValidRow(row))
        return QString();
    if (row == kYearRow)
        return info.OrderYear >= kFirstYear && info.OrderYear <= kLastYear ? QString::number(info.OrderYear)
                                                                           : QString();
    // The cast only lets DateField serve both directions; the block is read here, not changed.
    if (IsDateRow(row))
        return CProjectStore::FormatDate(*DateField(const_cast<_TOVIKINFO*>(&info), row));
    return info.*kRows[row - 1].field;
}

void CProjectInfoRules::StoreRow(_TOVIKINFO* info, int row, const QString& text)
{
    if (!ValidRow(row))
        return;
    // If the block holds 0, the grid shows nothing and storing that empty text leaves the 0. If it
    // holds 2010 and the user clears the row, the empty text is parsed and stored.
    if (row == kYearRow) {
        // A year outside the shown range was never in the grid: an empty row leaves it as it is.
        const bool hidden = info->OrderYear < kFirstYear || info->OrderYear > kLastYear;
        if (!(text.isEmpty() && hidden))
            info->OrderYear = ParseInt(text);
        return;
    }
    if (IsDateRow(row)) {
        // Text that does not parse as a date clears the field to all zeros instead of keeping the
        // old date.
        SYSTEMTIME date;
        *DateField(info, row) = ParseDateTimeToSystemTime(text, &date) ? date : SYSTEMTIME{};
        return;
    }
    // FitField is given one more than the bytes that may stay: a cap of 40 goes in as 41.
    info->*kRows[row - 1].field = FitField(text, kRows[row - 1].cap + 1);
}

int CProjectInfoRules::RowCap(int row)
{
    return ValidRow(row) ? kRows[row - 1].cap : 0;
}

QString CProjectInfoRules::RowName(int row)
{
    return ValidRow(row) ? QString::fromUtf16(kRows[row - 1].name) : QString();
}

CPhotoInfoRules::Check CProjectInfoRules::CheckText(const _ITEMROW& item, int row, const QString& text)
{
    // A cap of 0 is passed on as 0, not as 1, because the year and the dates have no byte cap of
    // their own.
    const int cap = RowCap(row);
    return CPhotoInfoRules::CheckText(item, IsDateRow(row), cap > 0 ? cap + 1 : 0, text);
}

QString CProjectInfoRules::CheckName(const QString& name, const QString& currentName,
                                     const QString& archiveFolder)
{
    // The tests on the text come first, so the folder is listed only for a name that is usable in
    // itself.
    if (name.isEmpty())
        return QStringLiteral("工事名称を入力して下さい。");
    if (name.contains('\'') || !IsValidFileName(name))
        return QStringLiteral("工事名称には以下の文字は使用できません。\n\\/:.,;?\"<>|'");
    // Changing "Abc" to "abc" skips the search, which would otherwise find the project's own
    // folder and refuse the name.
    if (name.compare(currentName, Qt::CaseInsensitive) != 0 && !archiveFolder.isEmpty()) {
        // Any entry of that name (another case included) would be merged into or clash with the rename.
        const QDir archive(archiveFolder);
        // The entries are compared one by one because an existence test would miss "ABC" for "abc"
        // on a case-sensitive file system. Files and hidden entries count too.
        for (const QString& entry : archive.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                return QStringLiteral("既に同一の工事名称が存在します。");
    }
    return QString();
}

bool CProjectInfoRules::CheckPeriod(const QString& start, const QString& end)
{
    // A missing or unreadable date passes, since there is nothing to compare. Equal dates pass as
    // well; 2024/04/01 to 2024/03/31 does not.
    SYSTEMTIME first, last;
    if (start.isEmpty() || end.isEmpty() || !ParseDateTimeToSystemTime(start, &first) ||
        !ParseDateTimeToSystemTime(end, &last))
        return true;
    return CompareSystemTime(first, last) <= 0;
}
