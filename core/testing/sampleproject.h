#pragma once
// Values for tests: a date as the records hold it, and project information with every item filled.

#include "tovikinfo.h"

inline SYSTEMTIME TestDate(int year, int month, int day, int hour = 0, int minute = 0)
{
    SYSTEMTIME t{};
    t.wYear = quint16(year);
    t.wMonth = quint16(month);
    t.wDay = quint16(day);
    t.wHour = quint16(hour);
    t.wMinute = quint16(minute);
    return t;
}

// Every item of the project information filled with a plausible value.
inline _TOVIKINFO CompleteProjectInfo()
{
    _TOVIKINFO info;
    info.OrderYear = 2006;
    info.ProjectNo = "0601";
    info.ProjectName = QStringLiteral("国道改良工事");
    info.ProjectPlace = QStringLiteral("東京都千代田区");
    info.StartDate = TestDate(2006, 4, 1);
    info.EndDate = TestDate(2007, 3, 31);
    info.ClientClass1 = QStringLiteral("国土交通省");
    info.ClientClass2 = QStringLiteral("関東地方整備局");
    info.ClientClass3 = QStringLiteral("東京国道事務所");
    info.ClientCode = "12345678";
    info.Contractor = QStringLiteral("ゾルペッタ建設");
    info.ContractorCode = "87654321";
    info.RegistrationNo = "1234567890";
    info.ProjectField = QStringLiteral("道路");
    info.ProjectIndustry = QStringLiteral("一般土木");
    info.WorkType = QStringLiteral("道路改良");
    info.WorkMethod = QStringLiteral("掘削");
    info.AddressCode = "13101";
    info.ProjectContent = QStringLiteral("掘削一式");
    info.WestLon = "1394500";
    info.EastLon = "1394600";
    info.NorthLat = "0354100";
    info.SouthLat = "0354000";
    return info;
}
