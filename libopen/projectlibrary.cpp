/*
 * Reads archives and projects from the folder tree and prepares them for display. ListFolders
 * supplies sorted sub-folder names, and ListProjects keeps those whose information file can be
 * read, so projects come out in the same order. Sorting splits names into digit and text runs and
 * compares them pairwise. InfoRows then turns one project's block into labelled strings whose
 * order is the row order of the grid.
 */
#include "projectlibrary.h"

#include "apppaths.h"
#include "projectstore.h"

#include <algorithm>

#include <QCollator>
#include <QDir>
#include <QFileInfo>

namespace ProjectLibrary {

namespace {
constexpr int kFirstShownYear = 1901;
constexpr int kLastShownYear = 2199;
} // namespace

QStringList ListFolders(const QString& folder)
{
    QStringList names;
    // An empty path must stop here: QDir would take it as the current directory and list that
    // instead.
    if (folder.isEmpty())
        return names;
    const QStringList entries =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QString& name : entries) {
        if (!name.startsWith('.'))
            names << name;
    }
    SortNames(&names);
    return names;
}

namespace {

// A run of digits or of other characters starting at `from`.
QStringView Run(const QString& text, qsizetype from)
{
    // The first character decides the kind of run, so `from` must lie inside the text. In "第12工区"
    // the runs are "第", "12" and "工区". The view points into `text`, which has to outlive it.
    const bool digits = text.at(from).isDigit();
    qsizetype end = from;
    while (end < text.size() && text.at(end).isDigit() == digits)
        ++end;
    return QStringView(text).mid(from, end - from);
}

// Compares two digit runs by their value (full-width digits count too).
int CompareNumbers(QStringView a, QStringView b)
{
    // Leading zeros go, but one digit stays, so "000" becomes "0" and not an empty run.
    while (a.size() > 1 && a.front().digitValue() == 0)
        a = a.mid(1);
    while (b.size() > 1 && b.front().digitValue() == 0)
        b = b.mid(1);
    // Without leading zeros the longer number is the larger: "007" against "12" becomes one digit
    // against two and sorts first. Nothing is converted to an integer, so long digit runs cannot
    // overflow.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const int d = a.at(i).digitValue() - b.at(i).digitValue();
        if (d != 0)
            return d < 0 ? -1 : 1;
    }
    return 0;
}

// Numbers by value, the text between them by the collator.
int NaturalCompare(const QString& a, const QString& b, const QCollator& collator)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView runA = Run(a, i), runB = Run(b, j);
        const bool numbers = runA.front().isDigit() && runB.front().isDigit();
        const int order = numbers ? CompareNumbers(runA, runB) : collator.compare(runA, runB);
        if (order != 0)
            return order;
        // The two positions advance separately because equal runs can differ in length, as "01"
        // and "1" do.
        i += runA.size();
        j += runB.size();
    }
    // One name is used up and all its runs were equal, so the name with text left sorts after: "A"
    // before "A1".
    return i < a.size() ? 1 : (j < b.size() ? -1 : 0);
}

} // namespace

void SortNames(QStringList* names)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names->begin(), names->end(), [&collator](const QString& a, const QString& b) {
        const int order = NaturalCompare(a, b, collator);
        // "01" and "1" tie in NaturalCompare; plain string order then puts "01" first, whatever
        // order the folder listing gave.
        return order != 0 ? order < 0 : a < b; // names that compare equal keep one order
    });
}

int FindPrefix(const QStringList& names, const QString& prefix)
{
    // The exact match needs its own full pass, or an earlier, longer name would win: with "2024年度"
    // before "2024年", the prefix "2024年" must give 1. In the second pass an empty prefix matches
    // the first name.
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(prefix, Qt::CaseInsensitive) == 0)
            return i;
    }
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QList<ProjectEntry> ListProjects(const QString& archiveFolder)
{
    QList<ProjectEntry> projects;
    const QString folder = AppPaths::WithSlash(archiveFolder);
    for (const QString& name : ListFolders(folder)) {
        ProjectEntry entry;
        entry.folder = folder + name;
        // A sub-folder without a readable information file is left out silently, not reported as
        // an error.
        if (CProjectStore::ReadInfoFile(entry.folder + '/' + kInfoFileName, &entry.info))
            projects << entry;
    }
    return projects;
}

QList<QPair<QString, QString>> InfoRows(const _TOVIKINFO& info)
{
    // A year outside 1901 to 2199 is shown as blank: 0 gives an empty cell, 2024 gives "2024".
    const bool yearShown = info.OrderYear >= kFirstShownYear && info.OrderYear <= kLastShownYear;
    return {
        {QStringLiteral("発注年度"), yearShown ? QString::number(info.OrderYear) : QString()},
        {QStringLiteral("工事番号"), info.ProjectNo},
        {QStringLiteral("河川・路線名等"), info.RiverRoute},
        {QStringLiteral("工事名称"), info.ProjectName},
        {QStringLiteral("工事箇所"), info.ProjectPlace},
        {QStringLiteral("工期開始日"), CProjectStore::FormatDate(info.StartDate)},
        {QStringLiteral("工期終了日"), CProjectStore::FormatDate(info.EndDate)},
        {QStringLiteral("発注者・大分類"), info.ClientClass1},
        {QStringLiteral("発注者・中分類"), info.ClientClass2},
        {QStringLiteral("発注者・小分類"), info.ClientClass3},
        {QStringLiteral("発注者コード"), info.ClientCode},
        {QStringLiteral("請負者名"), info.Contractor},
        {QStringLiteral("請負者コード"), info.ContractorCode},
        {QStringLiteral("請負者備考"), info.Remarks},
        {QStringLiteral("工事分野"), info.ProjectField},
        {QStringLiteral("工事業種"), info.ProjectIndustry},
        {QStringLiteral("工種"), info.WorkType},
        {QStringLiteral("工法型式"), info.WorkMethod},
        {QStringLiteral("住所コード"), info.AddressCode},
        {QStringLiteral("工事内容"), info.ProjectContent},
        {QStringLiteral("西側境界座標経度"), info.WestLon},
        {QStringLiteral("東側境界座標経度"), info.EastLon},
        {QStringLiteral("北側境界座標緯度"), info.NorthLat},
        {QStringLiteral("南側境界座標緯度"), info.SouthLat},
        {QStringLiteral("写真枚数"), QString::number(info.PhotoCount)},
        {QStringLiteral("参考図数"), QString::number(info.RefCount)},
        {QStringLiteral("適用要領基準"), info.StandardName},
    };
}

} // namespace ProjectLibrary
