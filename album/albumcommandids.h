/*
 * Shares one set of command numbers between the album editor's buttons, menus and shortcuts, so
 * that each route reaches the same case in the window's command switch.
 */
#pragma once
// Command and control numbers of the album editor's main window.

#include "albumicons.h"

namespace AlbumCmd {
constexpr int Tabs = 1001;
constexpr int ZoomIn = 1003;
constexpr int ZoomOut = 1026;
constexpr int ZoomFit = 1041;
constexpr int ToFront = 1027;
constexpr int ToBack = 1042;
constexpr int DeleteObject = 1043;
constexpr int InsertPage = 1016;
constexpr int AppendPage = 1017;
constexpr int DeletePage = 1014;
constexpr int PrevPage = 1020;
constexpr int NextPage = 1019;
constexpr int FirstPage = 32779;
constexpr int LastPage = 32780;
constexpr int Slider = 1021;
constexpr int Print = 1015;
constexpr int Properties = 1018;
constexpr int ProjectInfo = 32783;
constexpr int Exit = 32776;
constexpr int WriteLayout = 1011;
constexpr int PageLabel = 1144;
constexpr int PlaceTimer = 1;
// Milliseconds between window set-up and the placing of files that were already pending.
constexpr int PlaceDelayMs = 400;
} // namespace AlbumCmd
