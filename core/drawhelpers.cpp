/*
 * Paints backgrounds, gradients, lines and text through a QPainter, makes fonts, loads icons and
 * works out how pictures and paths fit a space. The fills compute right and bottom edges as left
 * plus width and top plus height, one past the last pixel, because QRect's own right() and
 * bottom() are one less. Line drawing goes through lineWithoutEnd and leaves the painter's pen as
 * it was. Font creation and Qt's substitution list share one face table, and loaded icons are
 * shared through QPixmapCache.
 */
#include "drawhelpers.h"

#include "settings.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QStringList>
#include <cmath>

namespace {

constexpr int kGradientBands = 30;
constexpr int kMaxBandPercent = 95;
// Applied to each solid band of FillGradientRect, so that a band cannot take the whole height and
// some is left for the gradient.
constexpr int kHeaderRampWidth = 140;
constexpr int kHeaderStep = 3;
// A COLORREF holds red in its low byte, so this is red A8, green 8A, blue 82.
constexpr COLORREF kHeaderLine = 0x828AA8;
constexpr COLORREF kEtchedGrey = 0x808080;
constexpr COLORREF kWhite = 0xFFFFFF;

// Both names are UTF-8 and must be read with QString::fromUtf8, as some Windows faces hold
// Japanese characters.
struct FontStandIn
{
    const char* windowsFace;
    const char* face;
};

// Windows faces and the IPA fonts that stand in for them (some places write a face with a full-width space).
const FontStandIn kFontTable[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"},  {"MS PGothic", "IPAPGothic"},   {"ＭＳ ゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},         {"MS UI Gothic", "IPAPGothic"}, {"ＭＳ 明朝", "IPAMincho"},
    {"MS Mincho", "IPAMincho"},         {"ＭＳ Ｐ明朝", "IPAPMincho"},  {"MS PMincho", "IPAPMincho"},
    {"ＭＳ　Ｐゴシック", "IPAPGothic"},
};

// The area worth painting, in the painter's logical coordinates. A fractional clip is rounded
// outwards so that its edge pixels are not missed.
QRect clipBox(QPainter* painter)
{
    if (painter->hasClipping())
        return painter->clipBoundingRect().toAlignedRect();
    return painter->window();
}

int lerp(int from, int to, int percent)
{
    // Multiplying before dividing keeps the integer precision; 0 gives from and 100 gives to.
    return from + (to - from) * percent / 100;
}

QColor mix(COLORREF top, COLORREF bottom, int percent)
{
    return QColor(lerp(GetRValue(top), GetRValue(bottom), percent),
                  lerp(GetGValue(top), GetGValue(bottom), percent),
                  lerp(GetBValue(top), GetBValue(bottom), percent));
}

Qt::PenStyle penStyleFor(int style)
{
    switch (style) {
    case PS_DASH:
        return Qt::DashLine;
    case PS_DOT:
        return Qt::DotLine;
    case PS_DASHDOT:
        return Qt::DashDotLine;
    case PS_DASHDOTDOT:
        return Qt::DashDotDotLine;
    case PS_NULL:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// A flat-capped line covers its start point but not its end point, as a Windows line does.
void lineWithoutEnd(QPainter* painter, int x1, int y1, int x2, int y2)
{
    // Start and end coincide, and as the end point is not drawn, nothing is left to draw.
    if (x1 == x2 && y1 == y2)
        return;
    QPen pen = painter->pen();
    const Qt::PenCapStyle cap = pen.capStyle();
    // Other caps would reach past the end point, so the cap is switched for this one line and put
    // back below.
    if (cap != Qt::FlatCap) {
        pen.setCapStyle(Qt::FlatCap);
        painter->setPen(pen);
    }
    painter->drawLine(x1, y1, x2, y2);
    if (cap != Qt::FlatCap) {
        pen.setCapStyle(cap);
        painter->setPen(pen);
    }
}

} // namespace

void FillBackground(QPainter* painter, COLORREF colour)
{
    // A skin colour of 0 counts as not set and gives way to the fixed colour.
    if (colour == CLR_SKIN_DEFAULT)
        colour = g_crSkin1 ? g_crSkin1 : 0xC2E6FF;
    painter->fillRect(clipBox(painter), ColorFromRef(colour));
}

void FillClientGradient(QPainter* painter, const QRect& clientRect, COLORREF top, COLORREF bottom,
                        int topPercent, int bottomPercent)
{
    // FillGradientRect changes the rectangle it gets; the copy keeps the caller's untouched.
    QRect rect = clientRect;
    FillGradientRect(painter, rect, top, bottom, topPercent, bottomPercent);
}

// On return rect is the part between the two solid bands, narrowed to the painted columns. It
// stays unchanged when nothing of it lies in the clip area.
void FillGradientRect(QPainter* painter, QRect& rect, COLORREF top, COLORREF bottom, int topPercent,
                      int bottomPercent)
{
    const QRect painted = rect.intersected(clipBox(painter));
    if (painted.isEmpty())
        return;
    // The vertical positions come from the full rectangle, not the clipped one, so a partial
    // repaint gives each row the same colour as a full one.
    int t = rect.top();
    int b = rect.top() + rect.height();
    if (topPercent > 0) {
        const int band = (b - t) * qMin(topPercent, kMaxBandPercent) / 100;
        painter->fillRect(painted.left(), t, painted.width(), band, ColorFromRef(top));
        t += band;
    }
    if (bottomPercent > 0) {
        // This share is taken from what the top band left: with height 200 and 10 percent each,
        // the top gets 20 rows, the bottom 18 and the gradient 162.
        const int band = (b - t) * qMin(bottomPercent, kMaxBandPercent) / 100;
        painter->fillRect(painted.left(), b - band, painted.width(), band, ColorFromRef(bottom));
        b -= band;
    }
    rect = QRect(painted.left(), t, painted.width(), b - t);
    const int height = b - t;
    if (height <= 0)
        return;
    // For 162 rows the step is 162 / 30 = 5, which makes 33 bands. Heights under 30 get one band
    // per row.
    const int step = qMax(1, height / kGradientBands);
    for (int y = t; y < b; y += step) {
        const int percent = (y - t) * 100 / height;
        // The last band is cut at b: in the example it starts at 160 and has 2 rows instead of 5.
        painter->fillRect(painted.left(), y, painted.width(), qMin(step, b - y), mix(top, bottom, percent));
    }
}

void DrawHeaderGradient(QPainter* painter, const QRect& rect)
{
    const int l = rect.left();
    const int t = rect.top();
    const int r = rect.left() + rect.width();
    const int b = rect.top() + rect.height();
    // The 47 columns start at l, l + 3 and so on to l + 138, running from (235, 242, 198) to
    // nearly white.
    for (int x = l; x < l + kHeaderRampWidth; x += kHeaderStep) {
        const double f = double(x - l) / kHeaderRampWidth;
        const QColor c(int(235 + 20 * f), int(242 + 13 * f), int(198 + 57 * f));
        painter->fillRect(x, t, kHeaderStep, b - t, c);
    }
    // The last column covers l + 138 to l + 140, so the plain white starts at l + 141.
    const int whiteFrom = l + kHeaderRampWidth + 1;
    if (r > whiteFrom)
        painter->fillRect(whiteFrom, t, r - whiteFrom, b - t, Qt::white);
    // The line lies on row b, the first one below the filled area.
    DrawLine(painter, l, b, r, b, kHeaderLine, PS_SOLID, 1);
}

COLORREF BlendColor(COLORREF a, COLORREF b, int weight)
{
    // A weight of 0 gives a and 256 gives b: from 200 to 100 at 128, -12800 >> 8 is -50 and the
    // result 150. The mask keeps the value in its byte, so weights outside 0 to 256 wrap around.
    auto channel = [weight](int from, int to) {
        const int delta = (to - from) * weight;
        // Floor division: the arithmetic shift rounds toward minus infinity.
        return (from + (delta >> 8)) & 0xFF;
    };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

int ScreenDpiY()
{
    // Without a GUI application or a screen, the usual 96 dpi is assumed.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return qRound(screen->logicalDotsPerInchY());
    }
    return 96;
}

QString SubstituteFontFace(const QString& face)
{
    for (const FontStandIn& entry : kFontTable) {
        if (face.compare(QString::fromUtf8(entry.windowsFace), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(entry.face);
    }
    // A face that is not in the table passes through unchanged.
    return face;
}

void InstallFontSubstitutions()
{
    for (const FontStandIn& entry : kFontTable)
        QFont::insertSubstitution(QString::fromUtf8(entry.windowsFace), QString::fromUtf8(entry.face));
}

bool MakeFont(QFont* font, const QString& face, int points, bool bold, bool fixedPitch)
{
    return MakeFontEx(font, face, points, bold, false, false, fixedPitch);
}

bool MakeFontEx(QFont* font, const QString& face, int points, bool bold, bool underline, bool italic,
                bool fixedPitch)
{
    if (!font)
        return false;
    // Windows limits a face name to 31 characters; the cut comes before the table lookup.
    QFont made(SubstituteFontFace(face.left(31)));
    // A point is 1/72 inch: 9 points at 96 dpi give 12 pixels. A result of 0 or less leaves Qt's
    // default size.
    const int pixels = int(std::lround(double(points) * ScreenDpiY() / 72.0));
    if (pixels > 0)
        made.setPixelSize(pixels);
    made.setWeight(bold ? QFont::Bold : QFont::Normal);
    made.setUnderline(underline);
    made.setItalic(italic);
    made.setFixedPitch(fixedPitch);
    made.setStyleStrategy(QFont::PreferAntialias);
    *font = made;
    return true;
}

void DrawLine(QPainter* painter, int x1, int y1, int x2, int y2, COLORREF colour, int penStyle, int penWidth)
{
    const QPen previous = painter->pen();
    QPen pen(ColorFromRef(colour));
    pen.setStyle(penStyleFor(penStyle));
    // Width 0 would be a cosmetic pen in Qt, which ignores the painter's scaling.
    pen.setWidth(qMax(1, penWidth));
    // With the flat cap already set, lineWithoutEnd need not switch it.
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    lineWithoutEnd(painter, x1, y1, x2, y2);
    painter->setPen(previous);
}

void DrawLineCurrentPen(QPainter* painter, int x1, int y1, int x2, int y2)
{
    lineWithoutEnd(painter, x1, y1, x2, y2);
}

void DrawEtchedLine(QPainter* painter, int x1, int y1, int x2, int y2)
{
    DrawLine(painter, x1, y1, x2, y2, kEtchedGrey, PS_SOLID, 1);
    // The white line runs one pixel to the right of a vertical line and one pixel below any other,
    // which gives the engraved look.
    if (x1 == x2)
        DrawLine(painter, x1 + 1, y1, x2 + 1, y2, kWhite, PS_SOLID, 1);
    else
        DrawLine(painter, x1, y1 + 1, x2, y2 + 1, kWhite, PS_SOLID, 1);
}

// The text box runs from (x, y) to the far corner of bounds: for bounds of 100 by 20 at the origin
// and the point (10, 2) it is 90 by 18.
void DrawTextAt(QPainter* painter, int x, int y, const QRect& bounds, const QString& text, int flags)
{
    const int right = bounds.left() + bounds.width();
    const int bottom = bounds.top() + bounds.height();
    painter->drawText(QRect(x, y, right - x, bottom - y), flags, text);
}

QPixmap LoadIconByName(const QString& name, int cx, int cy)
{
    if (name.isEmpty())
        return QPixmap();
    QStringList candidates;
    // A resource or absolute path is taken as it stands; a plain name is tried as PNG, then SVG,
    // then ICO.
    if (name.startsWith(':') || name.startsWith('/'))
        candidates << name;
    else
        for (const char* ext : {".png", ".svg", ".ico"})
            candidates << QStringLiteral(":/icons/") + name + QLatin1String(ext);
    // Each icon is read once and kept in the pixmap cache under its name and size: one read afresh at each
    // opening of a dialog would leave one more copy there each time, under a key no later read finds.
    const QString key = QStringLiteral("tovik-icon-%1-%2x%3").arg(name).arg(cx).arg(cy);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    for (const QString& path : candidates) {
        if (!QFile::exists(path))
            continue;
        pixmap = QIcon(path).pixmap(QSize(cx, cy));
        // A file that gives no picture is passed over for the next candidate. Failures are not
        // cached, so a missing icon is looked for again on each call.
        if (!pixmap.isNull()) {
            QPixmapCache::insert(key, pixmap);
            return pixmap;
        }
    }
    return QPixmap();
}

QPixmap LoadIconById(unsigned id, int cx, int cy)
{
    return LoadIconByName(QString::number(id), cx, cy);
}

// Replaces box by the centred rectangle that the picture fills with its proportions kept. A zero
// box side or a picture side of 0 or less leaves box unchanged.
void FitSizeInRect(int width, int height, QRect& box, bool enlarge)
{
    const int bw = box.width();
    const int bh = box.height();
    if (bw == 0 || bh == 0 || width <= 0 || height <= 0)
        return;
    const double rx = double(width) / bw;
    const double ry = double(height) / bh;
    int newWidth = width;
    int newHeight = height;
    // A ratio above 1 means the picture exceeds the box, and the larger ratio sets the scale:
    // 400x300 in 200x100 has 2 and 3, so the height becomes 100, the width 400 / 3 = 133 and the
    // left margin 33.
    if (rx > 1 || ry > 1) {
        if (rx < ry) {
            newHeight = bh;
            newWidth = int(width / ry);
        } else {
            newWidth = bw;
            newHeight = int(height / rx);
        }
        const int left = int(box.left() + (bw - newWidth) * 0.5);
        const int top = int(box.top() + (bh - newHeight) * 0.5);
        box = QRect(left, top, newWidth, newHeight);
        return;
    }
    // The picture fits already. The larger ratio names the side that reaches the box first: 100x50
    // in 400x400 grows to 400x200, or stays 100x50 without enlarge.
    if (enlarge) {
        if (rx >= ry) {
            newWidth = bw;
            newHeight = int(double(height) / width * bw);
        } else {
            newHeight = bh;
            newWidth = int(double(width) / height * bh);
        }
    }
    box = QRect(box.left() + (bw - newWidth) / 2, box.top() + (bh - newHeight) / 2, newWidth, newHeight);
}

void FitRectInRect(const QRect& image, QRect& box, bool enlarge)
{
    FitSizeInRect(image.width(), image.height(), box, enlarge);
}

// The same fitting as FitSizeInRect for a bare size, without centring; the box sizes are replaced
// by the picture's.
void FitSize(int width, int height, int& boxWidth, int& boxHeight, bool enlarge)
{
    const int bw = boxWidth;
    const int bh = boxHeight;
    if (bw == 0 || bh == 0 || width <= 0 || height <= 0)
        return;
    const double rx = double(width) / bw;
    const double ry = double(height) / bh;
    if (rx > 1 || ry > 1) {
        // Only one side changes, because the other already equals the box: 400x300 in 200x100
        // gives 133x100.
        if (ry > rx) {
            boxWidth = int(width / ry);
        } else {
            boxHeight = int(height / rx);
        }
        return;
    }
    if (!enlarge) {
        boxWidth = width;
        boxHeight = height;
        return;
    }
    if (ry <= rx)
        boxHeight = int(double(bw) * height / width);
    else
        boxWidth = int(double(bh) * width / height);
}

namespace {
// How many characters from the start of text fit into width (whole surrogate pairs).
int fittingChars(const QString& text, int from, const QFontMetrics& metrics, int width)
{
    int n = 0;
    while (from + n < text.size()) {
        const int step = text.at(from + n).isHighSurrogate() && from + n + 1 < text.size() ? 2 : 1;
        // The whole prefix is measured each time, since kerning can make a text's width differ
        // from the sum of its characters.
        if (metrics.horizontalAdvance(text.mid(from, n + step)) > width)
            break;
        n += step;
    }
    return n;
}
} // namespace

QString WrapPathToLines(const QString& path, const QFontMetrics& metrics, int width, int maxLines)
{
    // With at least one line allowed, a path that is left over below has a last line to shorten.
    if (maxLines < 1 || width <= 0)
        return QString();
    QStringList lines;
    int from = 0;
    while (from < path.size() && lines.size() < maxLines) {
        // Takes one character even when none fits, so that a very narrow width still moves on
        // through the path.
        const int n = qMax(1, fittingChars(path, from, metrics, width));
        lines << path.mid(from, n);
        from += n;
    }
    if (from < path.size()) {
        // Too long for the lines: keep the start on the first lines and the end on the last one.
        const QString tail = path.mid(from - lines.last().size());
        lines.last() = metrics.elidedText(tail, lines.size() == 1 ? Qt::ElideMiddle : Qt::ElideLeft, width);
    }
    return lines.join('\n');
}
