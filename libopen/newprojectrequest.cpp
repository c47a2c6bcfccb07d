/*
 * Turns the wizard's gathered answers into an information block and a project on disk.
 * BuildProjectInfo maps grid rows to fields of _TOVIKINFO through a table and cuts text to the
 * field limits; CreateNewProject checks that block, lets the store create the project, then adds
 * the work-type folders and categories to it. The choices are remembered last, so a failed
 * creation leaves the earlier settings alone.
 */
#include "newprojectrequest.h"

#include "appmsgbox.h"
#include "codec.h"
#include "datetime.h"
#include "settingkeys.h"
#include "settings.h"
#include "texthelpers.h"

namespace {

// Rows of the information grid and the fields they fill.
struct ItemRow
{
    int row;
    QString _TOVIKINFO::*field;
    int cap;
};

// Row numbers are those of the wizard's grid, not of ProjectLibrary::InfoRows, which also has a
// project name row: the place is row 4 here and row 5 there. Rows 1, 5 and 6 are absent because
// they are parsed as a year and dates.
const ItemRow kTextRows[] = {
    {2, &_TOVIKINFO::ProjectNo, TovikInfoCap::ProjectNo},
    {3, &_TOVIKINFO::RiverRoute, TovikInfoCap::RiverRoute},
    {4, &_TOVIKINFO::ProjectPlace, TovikInfoCap::ProjectPlace},
    {7, &_TOVIKINFO::ClientClass1, TovikInfoCap::ClientClass},
    {8, &_TOVIKINFO::ClientClass2, TovikInfoCap::ClientClass},
    {9, &_TOVIKINFO::ClientClass3, TovikInfoCap::ClientClass},
    {10, &_TOVIKINFO::ClientCode, TovikInfoCap::ClientCode},
    {11, &_TOVIKINFO::Contractor, TovikInfoCap::Contractor},
    {12, &_TOVIKINFO::ContractorCode, TovikInfoCap::ContractorCode},
    {13, &_TOVIKINFO::RegistrationNo, TovikInfoCap::RegistrationNo},
    {14, &_TOVIKINFO::Remarks, TovikInfoCap::Remarks},
    {15, &_TOVIKINFO::ProjectField, TovikInfoCap::ProjectField},
    {16, &_TOVIKINFO::ProjectIndustry, TovikInfoCap::ProjectIndustry},
    {17, &_TOVIKINFO::WorkType, TovikInfoCap::WorkType},
    {18, &_TOVIKINFO::WorkMethod, TovikInfoCap::WorkMethod},
    {19, &_TOVIKINFO::AddressCode, TovikInfoCap::AddressCode},
    {20, &_TOVIKINFO::ProjectContent, TovikInfoCap::ProjectContent},
    {21, &_TOVIKINFO::WestLon, TovikInfoCap::Coordinate},
    {22, &_TOVIKINFO::EastLon, TovikInfoCap::Coordinate},
    {23, &_TOVIKINFO::NorthLat, TovikInfoCap::Coordinate},
    {24, &_TOVIKINFO::SouthLat, TovikInfoCap::Coordinate},
};

constexpr int kOrderYearRow = 1;
constexpr int kStartDateRow = 5;
constexpr int kEndDateRow = 6;

// Empty or unparsable text gives a value-initialised SYSTEMTIME, so whatever a failed parse left
// in the local variable is never returned.
SYSTEMTIME dateOf(const QString& text)
{
    SYSTEMTIME date;
    if (text.trimmed().isEmpty() || !ParseDateTimeToSystemTime(text, &date))
        return SYSTEMTIME();
    return date;
}

} // namespace

_TOVIKINFO BuildProjectInfo(const NewProjectRequest& request)
{
    // Rows count from 1 and the list from 0, so row 5 reads element 4. QStringList::value gives an
    // empty string past the end, which lets a short list pass.
    const auto row = [&](int n) { return request.itemValues.value(n - 1); };
    _TOVIKINFO info;
    info.OrderYear = ParseInt(row(kOrderYearRow));
    for (const ItemRow& r : kTextRows)
        info.*r.field = Sjis::Truncate(row(r.row), r.cap);
    info.ProjectName = Sjis::Truncate(request.projectName, TovikInfoCap::ProjectName);
    info.StartDate = dateOf(row(kStartDateRow));
    info.EndDate = dateOf(row(kEndDateRow));
    info.SpineColor = request.spineColor;
    info.StandardName = kNewProjectStandardName;
    info.StandardCode = kStandardCode200601;
    return info;
}

bool CreateNewProject(const NewProjectRequest& request, CProjectStore* store)
{
    const _TOVIKINFO info = BuildProjectInfo(request);
    // A name that truncation would alter is refused before the store is touched, so no project
    // appears under a shortened name.
    if (info.ProjectName != request.projectName)
        return false;
    if (!store->CreateProject(request.photoDir, request.archiveName, info)) {
        AppMsgBox(nullptr, store->TakeErrors());
        return false;
    }
    if (request.workTypeTree && request.workTypeItem)
        store->CreateTreeFolders(request.workTypeTree, request.workTypeItem);
    // Element 0 is the master's name, so a list of one holds no category; two elements are the
    // least that gets written.
    if (request.categoryNames.size() > 1)
        store->WriteCategories(request.categoryNames, request.categoryTabNames);

    SettingKeys::NewFileSpineColor.Set(quint32(request.spineColor));
    SettingKeys::NewFileArchive.Set(request.archiveName);
    SettingKeys::OpenFolder.Set(request.archiveName);
    return true;
}
