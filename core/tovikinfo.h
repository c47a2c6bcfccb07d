#pragma once
// The project information block: sections [工事情報] and [基礎情報] of a project's "TovikInfo.ini".
// Text fields hold at most their cap in CP932 bytes (see TovikInfoCap).

#include "wintypes.h"

#include <QString>

// The standard code that selects the newer column set of the photo tables.
inline const QString kStandardCode200601 = QStringLiteral("土木200601-01");
// Standard code and name of a project that names none.
inline const QString kDefaultStandardCode = QStringLiteral("土木200207-01");
inline const QString kDefaultStandardName = QStringLiteral("デジタル写真管理情報基準（案）平成14年7月");
constexpr COLORREF kDefaultSpineColor = 0xFF0000;

struct _TOVIKINFO
{
    int OrderYear = 0;
    QString ProjectNo;
    QString RiverRoute;
    QString ProjectName; // also the name of the project folder
    QString ProjectPlace;
    SYSTEMTIME StartDate;
    SYSTEMTIME EndDate;
    QString ClientClass1;
    QString ClientClass2;
    QString ClientClass3;
    QString ClientCode;
    QString Contractor;
    QString ContractorCode;
    QString RegistrationNo; // 工事実績システム登録番号
    QString Remarks;
    QString ProjectField;
    QString ProjectIndustry;
    QString WorkType;
    QString WorkMethod;
    QString AddressCode;
    QString ProjectContent;
    QString WestLon;
    QString EastLon;
    QString NorthLat;
    QString SouthLat;
    COLORREF SpineColor = 0; // colour on the project shelf
    int PhotoCount = 0;
    int RefCount = 0;
    QString StandardName; // name of the photo-management standard
    QString StandardCode; // code of the applied standard

    bool operator==(const _TOVIKINFO&) const = default;
};

// Longest text (CP932 bytes) each text field keeps.
namespace TovikInfoCap {
constexpr int ProjectNo = 64;
constexpr int RiverRoute = 128;
constexpr int ProjectName = 254;
constexpr int ProjectPlace = 128;
constexpr int ClientClass = 32; // ClientClass1..3
constexpr int ClientCode = 8;
constexpr int Contractor = 254;
constexpr int ContractorCode = 64;
constexpr int RegistrationNo = 64;
constexpr int Remarks = 254;
constexpr int ProjectField = 32;
constexpr int ProjectIndustry = 254;
constexpr int WorkType = 32;
constexpr int WorkMethod = 32;
constexpr int AddressCode = 9;
constexpr int ProjectContent = 254;
constexpr int Coordinate = 9; // WestLon, EastLon, NorthLat, SouthLat
constexpr int StandardName = 99;
constexpr int StandardCode = 30;
} // namespace TovikInfoCap
