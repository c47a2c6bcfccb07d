#pragma once
// The small painting routines behind the program's look. They paint through a QPainter and keep no state.
// Rectangles are QRect with left/top and width/height; "right" and "bottom" below mean the
// exclusive edges left + width and top + height.

#include "colorref.h"

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

class QFontMetrics;
class QPainter;

// Means "the default pane colour" where a COLORREF is expected.
constexpr COLORREF CLR_SKIN_DEFAULT = 0xFFFFFFFFu;

// Windows pen styles taken by DrawLine.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;

// Fills the painter's clip box (the whole device without clipping); CLR_SKIN_DEFAULT means g_crSkin1.
void FillBackground(QPainter* painter, COLORREF colour = CLR_SKIN_DEFAULT);
// FillGradientRect over the given client rectangle.
void FillClientGradient(QPainter* painter, const QRect& clientRect, COLORREF top, COLORREF bottom,
                        int topPercent, int bottomPercent);
// Vertical two-colour gradient with optional solid bands at the top and bottom (percent, at most 95).
// The rectangle changes: its top and bottom move past the solid bands and its left and right
// become those of the painted area.
void FillGradientRect(QPainter* painter, QRect& rect, COLORREF top, COLORREF bottom, int topPercent,
                      int bottomPercent);
// The caption band of dialogs: a short green-to-white ramp on the left, white, a line just below.
void DrawHeaderGradient(QPainter* painter, const QRect& rect);

// Per channel a + floor((b - a) * weight / 256), weight 0..256.
COLORREF BlendColor(COLORREF a, COLORREF b, int weight);

// Replaces the font with one of the face (through the font substitution table), the size in points
// as a pixel height at the screen's vertical resolution, bold or normal, fixed or variable pitch.
bool MakeFont(QFont* font, const QString& face, int points, bool bold, bool fixedPitch);
bool MakeFontEx(QFont* font, const QString& face, int points, bool bold, bool underline, bool italic,
                bool fixedPitch);
// The face that stands in for a Windows face name ("ＭＳ Ｐゴシック" -> "IPAPGothic"); other names unchanged.
QString SubstituteFontFace(const QString& face);
// Registers the substitution table with Qt so that widgets given a Windows face get the stand-in.
void InstallFontSubstitutions();
// The screen's vertical dots per inch (96 without a screen).
int ScreenDpiY();

// One line with a temporary pen; like the Windows line it leaves out its end point.
void DrawLine(QPainter* painter, int x1, int y1, int x2, int y2, COLORREF colour, int penStyle, int penWidth);
// The same with the painter's current pen.
void DrawLineCurrentPen(QPainter* painter, int x1, int y1, int x2, int y2);
// A grey line with a white one beside it (right of a vertical line, below any other).
void DrawEtchedLine(QPainter* painter, int x1, int y1, int x2, int y2);
// Draws text into the rectangle from (x, y) to the bounds' right and bottom edges.
void DrawTextAt(QPainter* painter, int x, int y, const QRect& bounds, const QString& text, int flags);

// A path broken over at most maxLines lines of at most width pixels each, anywhere (a path has no
// spaces to break at); a path still too long loses its middle to "…", so that its start and its last
// folders show.
QString WrapPathToLines(const QString& path, const QFontMetrics& metrics, int width, int maxLines);

// An icon of the program's resources (":/icons/<name>.png", ".svg" or ".ico", or a resource or file path)
// at cx x cy; a null pixmap when there is none.
QPixmap LoadIconByName(const QString& name, int cx, int cy);
// The same for an icon named by its number (":/icons/<id>.png" and so on).
QPixmap LoadIconById(unsigned id, int cx, int cy);

// Fitting a w x h image into a box, keeping its aspect ratio: shrunk when larger than the box,
// grown to touch it only with enlarge. FitSizeInRect turns the box into the image's rectangle,
// centred in it; a box without width or height is left unchanged.
void FitSizeInRect(int width, int height, QRect& box, bool enlarge);
void FitRectInRect(const QRect& image, QRect& box, bool enlarge);
void FitSize(int width, int height, int& boxWidth, int& boxHeight, bool enlarge);
