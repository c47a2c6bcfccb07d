#pragma once
// The panorama maker's rules that need no window: the tile layout, the width of the joined picture after
// the user pushed the tiles together, the cross-fade of two overlapping photos, the fit-zoom step and the
// saved file's name and format.

#include "imaging/imaging.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace PanoramaRules {

constexpr int kMaxJoinedWidth = 2400; // photo width of all photos together
constexpr int kTileBoxWidth = 300;
constexpr int kTileBoxHeight = 225;
constexpr int kTileGap = 10;

struct Layout
{
    QSize photo; // the size each photo is joined at
    QSize tile;  // the size each photo is shown at
};
// n photos of w x h: the joined photo width stays within 2400, tiles fit 300 x 225.
Layout TileLayout(int n, int w, int h);

// The photo width that keeps the joined picture n x photoWidth wide when the tiles' rightmost edge is
// rightEdge (tiles pushed together overlap); unchanged when they do not overlap.
int JoinedPhotoWidth(int photoWidth, int n, int tileWidth, int rightEdge);

// Fades t (placed at tRect) into l (placed at lRect, further left) across their overlap: the overlap's left
// edge shows l, its right edge (almost) t. t is changed; both rectangles in one coordinate system.
void CrossFade(QImage* t, const QRect& tRect, const QImage& l, const QRect& lRect);

// The size-page zoom: the percentage that fits the picture into the view and the step it counts as.
int FitPercent(QSize picture, QSize view);
int StepForPercent(int percent);
// Size-page zoom steps -5..5 as percentages.
int SizeZoomPercent(int step);

// The saved name: kept when its extension is a picture format the imaging layer writes, else ".jpg" added.
QString SavePath(const QString& chosen);
// The format the saved file is written in (by its extension).
int SaveFormat(const QString& path);

} // namespace PanoramaRules
