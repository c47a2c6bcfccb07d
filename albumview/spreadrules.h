#pragma once
// The viewer's book arithmetic, without a window: which spread shows a page, where the slider stands, when
// the page buttons work, and the album path taken from the command line.
//
// A spread is named by its left page b: 0 is the cover (alone on the right), an odd b shows page b on the
// left and page b + 1 on the right.

#include "wintypes.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

struct AlbumHeader;

namespace SpreadRules {
// The page count of a header as the viewer uses it: a damaged count is kept within 0 .. the last page.
int PageCount(const AlbumHeader& header);
// The spread that shows page a (0: the cover); -1 when a lies beyond the page count or below 0.
int SpreadOfPage(int page, int pageCount);
// The slider runs 0 .. (page count + 1) / 2; position p shows the cover for 0 and page 2p - 1 otherwise.
int SliderMaximum(int pageCount);
int SliderPosition(int spread);
int PageOfSliderPosition(int position);
// Slider steps for a turn of the mouse wheel: one notch (120) turns one spread, towards the user (down)
// forward. Smaller deltas (touchpads) add up in `pending` until they make a notch.
int WheelSteps(int angleDelta, int* pending);
// The page "次ページ" and "前ページ" ask for from a spread.
int NextPage(int spread);
int PreviousPage(int spread);
// "次ページ" works while pages follow the right page (from the cover: while the album has a page);
// "前ページ" everywhere but on the cover.
bool CanTurnForward(int spread, int pageCount);
bool CanTurnBack(int spread);
// Stacked page edges: on the left from spread 3 on, on the right while pages follow the right page (the
// cover's: while the album has a page).
bool HasPagesBefore(int spread);
bool HasPagesAfter(int spread, int pageCount);

// The book's rectangle in the area between the page buttons and the zoom buttons: the largest rectangle of
// the book's proportions (1168 : 838) that fits, centred, and never larger than 1168 x 838.
QRect FitBook(const QRect& area);
// The two page canvases inside a book of the given size: 12-pixel margins, 6 pixels each side of the middle.
void PageRects(const QSize& book, QRect* left, QRect* right);
// The zoom percentage at which a page fills a canvas of that size (the smaller of width and height).
int FitPercent(const QSize& canvas);

// One text of the cover: its top-left corner in page units, its size in points and colour.
struct CoverText
{
    QString text;
    QPoint at;
    int points = 16;
    COLORREF colour = 0;
    bool operator==(const CoverText&) const = default;
};
// The cover built from the album header: the title, then a row per item whose cover flag is not 1, with
// the order year and the construction dates in the Japanese era calendar.
QList<CoverText> CoverTexts(const AlbumHeader& header);

// The width a cover label has before the value column (0 for a text that is no label).
int CoverLabelRoom(const CoverText& text);

// The album path of the command line (its words joined by spaces, one surrounding pair of double quotes
// removed); empty for a line of 2 characters or fewer.
QString PathFromCommandLine(const QStringList& arguments);
// Whether the viewer opens the path directly: an existing file whose extension is ".vlb" in any case.
bool IsAlbumPath(const QString& path);
} // namespace SpreadRules
