#pragma once
// Small value types and result codes that the program's interfaces keep from their original design.

#include <QtGlobal>

using BOOL = int;
using COLORREF = quint32; // 0x00BBGGRR

// Result codes of dialogs and message boxes.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDBACK = 1013; // wizard pages: "back"

// Message box type bits.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr unsigned MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFMASK = 0xF00;

// Calendar time as the design handles it: local time, no time zone, day 0 allowed for "year and month only".
struct SYSTEMTIME
{
    quint16 wYear = 0;
    quint16 wMonth = 0;
    quint16 wDayOfWeek = 0;
    quint16 wDay = 0;
    quint16 wHour = 0;
    quint16 wMinute = 0;
    quint16 wSecond = 0;
    quint16 wMilliseconds = 0;
    bool operator==(const SYSTEMTIME&) const = default;
};

// 100-nanosecond intervals since 1601-01-01, as stored in the binary formats. 0 means "no time".
struct FILETIME
{
    quint32 dwLowDateTime = 0;
    quint32 dwHighDateTime = 0;
    quint64 value() const { return (quint64(dwHighDateTime) << 32) | dwLowDateTime; }
    static FILETIME fromValue(quint64 v) { return {quint32(v & 0xFFFFFFFFu), quint32(v >> 32)}; }
    bool isZero() const { return value() == 0; }
    bool operator==(const FILETIME&) const = default;
};
