#pragma once
// The image viewer's rules that need no window: the zoom table, which buttons are enabled, the message
// for a failed load, the decode scale, and the placement of the picture and the window.

#include <QRect>
#include <QSize>
#include <QString>

namespace ViewerRules {

constexpr int kMinZoomStep = -6;
constexpr int kMaxZoomStep = 6;

// Zoom step -6..6 as a percentage; any other step counts as 100.
int ZoomPercent(int step);

struct ButtonStates
{
    bool previous = false;
    bool next = false;
    bool zoomOut = false;
    bool zoomIn = false;
};
ButtonStates EnabledButtons(int current, int count, int zoomStep);

// The reason shown for a failed load, chosen by the imaging code.
QString LoadFailureReason(int code);

// The JPEG decode scale (1, 2, 4 or 8) that still gives at least `needed` from a picture of `full`
// (each side of the decoded picture is full / scale, rounded up).
int DecodeScale(QSize full, QSize needed);
// What the view needs of the picture: the fitted size in fit mode, else the zoomed size (never more than
// the picture itself, since larger zooms enlarge the full picture).
QSize NeededSize(QSize full, QSize displayArea, bool fit, int zoomPercent);

// The image window's rectangle in zoom mode: the zoomed picture, room for the scroll bars when it does
// not fit, centred in the display area.
QRect ImageRect(QSize picture, int zoomPercent, const QRect& area, int scrollBarWidth, int scrollBarHeight);

// The window's rectangle for a picture at a zoom: the frame around the display area plus the zoomed
// picture, at least 400 x 200, no larger than the screen, centred over the parent and kept on screen.
QRect WindowRect(QSize picture, int zoomPercent, QSize windowSize, QSize areaSize, const QRect& screen,
                 const QRect& parent);

} // namespace ViewerRules
