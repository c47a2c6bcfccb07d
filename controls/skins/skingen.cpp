// Draws the kit's skin bitmaps (skin101.png .. skin107.png) with their fixed tile layouts.
// Run it with the output folder as its argument; the PNG files it writes are committed beside it.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Mask tiles are black on the shape and white around it, while image tiles are black around
// theirs. The pairing suits a two-step copy: ANDing the mask keeps the background outside the
// shape, and ORing the image then adds nothing there.
const QColor kMaskInside(0, 0, 0);
const QColor kMaskOutside(255, 255, 255);
const QColor kOutside(0, 0, 0); // image tiles are black where the background shows through

// A vertical gradient from top to bottom, with border as the outer ring. The border may stay
// default where the painter does not read it, as for the progress bars.
struct Look
{
    QColor top, bottom, border;
};

// Colour variants of the buttons and boxes: 0 orange, 1 blue, 2 rose, 3 green, 4 neutral.
const Look kLooks[5] = {
    {QColor(0xFF, 0xEC, 0xCC), QColor(0xFF, 0xB8, 0x5C), QColor(0xB0, 0x6A, 0x18)},
    {QColor(0xEA, 0xF3, 0xFF), QColor(0xA4, 0xC8, 0xF0), QColor(0x3F, 0x6E, 0xA6)},
    {QColor(0xFF, 0xEA, 0xE6), QColor(0xF2, 0xA8, 0x9E), QColor(0xA6, 0x46, 0x3C)},
    {QColor(0xEE, 0xF8, 0xE6), QColor(0xAE, 0xDA, 0x96), QColor(0x4E, 0x8A, 0x36)},
    {QColor(0xFF, 0xFF, 0xFF), QColor(0xEA, 0xDF, 0xD0), QColor(0x8C, 0x7A, 0x66)},
};
const Look kDisabled = {QColor(0xF6, 0xF4, 0xF1), QColor(0xE6, 0xE2, 0xDC), QColor(0xBC, 0xB5, 0xAC)};

// Linear blend per channel: t = 0 gives a, t = 1 gives b. t is not clamped, so callers keep it
// within 0 to 1, the range fromRgbF needs for its result. Alpha is dropped and the colour comes
// out opaque.
QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Takes a plain factor, unlike QColor::darker, whose argument is a percentage: 0.8 turns a channel
// of 176 into about 141.
QColor Darker(const QColor& c, double f)
{
    return QColor::fromRgbF(c.redF() * f, c.greenF() * f, c.blueF() * f);
}

// Signed distance-like test: is the pixel centre (x+0.5, y+0.5) inside a rounded rectangle inset by d?
bool InRoundRect(int x, int y, double left, double top, double w, double h, double r, double d)
{
    // Testing the centre puts each pixel clearly on one side. With left = 0 and d = 1, column 0
    // has px = 0.5 < 1 and counts as outside, which is how callers find a border one pixel wide.
    const double px = x + 0.5, py = y + 0.5;
    const double l = left + d, t = top + d, rr = left + w - d, b = top + h - d;
    // The radius shrinks with the inset, so inner and outer outlines share their corner centres;
    // from d = r on, the corners are square.
    const double rad = std::max(0.0, r - d);
    if (px < l || px > rr || py < t || py > b)
        return false;
    // The clamp finds the nearest point of the rectangle spanned by the corner centres. For a 27 x
    // 26 shape with r = 5, pixel (0, 0) is 4.5 away both ways: 40.5 against 4.85 * 4.85 = 23.5, so
    // outside. w and h must be at least 2 * r, or the bounds passed to std::clamp cross.
    const double cx = std::clamp(px, l + rad, rr - rad);
    const double cy = std::clamp(py, t + rad, b - rad);
    return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= (rad - 0.15) * (rad - 0.15);
}

// A rounded face: 1-pixel border, a soft highlight just inside the top, vertical gradient face.
void PaintFace(QImage& img, int ox, int oy, int w, int h, double r, const Look& look, bool inverted)
{
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The shape is tested in tile coordinates and only the write adds ox and oy, so a tile
            // looks the same wherever it stands. Pixels outside are skipped: the caller must have
            // filled them with the background colour first.
            if (!InRoundRect(x, y, 0, 0, w, h, r, 0))
                continue;
            QColor c;
            const double t = h > 1 ? double(y) / (h - 1) : 0;
            if (!InRoundRect(x, y, 0, 0, w, h, r, 1)) {
                c = look.border;
            } else {
                // The pressed face starts from the darkened bottom colour and goes only 80 % of
                // the way to the top colour. Row 0 is all border, so the highlight falls in row 1
                // and the pressed shadow in rows 1 and 2.
                c = inverted ? Mix(Darker(look.bottom, 0.93), look.top, t * 0.8)
                             : Mix(look.top, look.bottom, t);
                if (!inverted && y == 1)
                    c = Mix(c, Qt::white, 0.7);
                if (inverted && y <= 2)
                    c = Darker(c, 0.92);
            }
            img.setPixelColor(ox + x, oy + y, c);
        }
    }
}

void PaintMask(QImage& img, int ox, int oy, int w, int h, double r)
{
    // The same test as in PaintFace with inset 0, so a mask of equal size and radius matches the
    // face to the pixel, border included. Unlike PaintFace, it writes every pixel of the cell.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(ox + x, oy + y,
                              InRoundRect(x, y, 0, 0, w, h, r, 0) ? kMaskInside : kMaskOutside);
}

QImage NewImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kOutside);
    return img;
}

// Push buttons: caps 12 x 26, slice 3 x 26; a 27 x 26 face per look and state.
QImage PushSkin()
{
    // Seven rows of 26: five looks at 0 to 104, the disabled face beside the cap masks at 130, the
    // focus overlays at 156. Normal faces stand at x 0, pressed ones at x 27.
    QImage img = NewImage(54, 182);
    for (int s = 0; s < 5; ++s) {
        PaintFace(img, 0, 26 * s, 27, 26, 5, kLooks[s], false);
        Look pressed = kLooks[s];
        pressed.border = Darker(pressed.border, 0.8);
        PaintFace(img, 27, 26 * s, 27, 26, 5, pressed, true);
    }
    PaintFace(img, 0, 130, 27, 26, 5, kDisabled, false);
    // Cap masks: left cap is the left 12 columns of the shape, right cap the right 12.
    QImage mask = NewImage(27, 26);
    PaintMask(mask, 0, 0, 27, 26, 5);
    // The mask is drawn whole and then cut, so the caps keep the curve of the full face. The right
    // cap starts at column 27 - 12 = 15 and lands at 27 + 15 = 42.
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 12; ++x) {
            img.setPixel(27 + x, 130 + y, mask.pixel(x, y));
            img.setPixel(42 + x, 130 + y, mask.pixel(15 + x, y));
        }
    // Focus overlays, combined by AND: white leaves the face, black draws a ring one pixel inside the border.
    QImage focus(27, 26, QImage::Format_RGB32);
    focus.fill(Qt::white);
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 27; ++x)
            if (InRoundRect(x, y, 0, 0, 27, 26, 5, 1) && !InRoundRect(x, y, 0, 0, 27, 26, 5, 2))
                focus.setPixelColor(x, y, Qt::black);
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 12; ++x) {
            img.setPixel(x, 156 + y, focus.pixel(x, y));
            img.setPixel(15 + x, 156 + y, focus.pixel(15 + x, y));
        }
    return img;
}

// Icon buttons: 24 x 24 round faces; normal is a faint disc, hover a coloured one.
QImage IconSkin()
{
    // Six rows of 24, the last for the disabled disc and the mask that fits all the discs. Radius
    // 12 is half the cell, so the faces are full circles.
    QImage img = NewImage(48, 144);
    for (int s = 0; s < 5; ++s) {
        // A copy is lightened because kLooks[s] itself is painted in the right cell. The bottom
        // colour moves further to white than the top, which flattens the gradient.
        Look faint = kLooks[s];
        faint.top = Mix(faint.top, Qt::white, 0.6);
        faint.bottom = Mix(faint.bottom, Qt::white, 0.75);
        faint.border = Mix(faint.border, Qt::white, 0.6);
        PaintFace(img, 0, 24 * s, 24, 24, 12, faint, false);
        PaintFace(img, 24, 24 * s, 24, 24, 12, kLooks[s], false);
    }
    Look dis = kDisabled;
    dis.border = Mix(dis.border, Qt::white, 0.3);
    PaintFace(img, 0, 120, 24, 24, 12, dis, false);
    PaintMask(img, 24, 120, 24, 24, 12);
    return img;
}

void PaintCheckMark(QImage& img, int ox, int oy, const QColor& color)
{
    // Antialiased strokes blend with the pixels beneath, so the box must be painted first. The
    // painter ends with this scope, before the image is written pixel by pixel again.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(ox + 4.0, oy + 7.5);
    path.lineTo(ox + 6.5, oy + 10.5);
    path.lineTo(ox + 11.0, oy + 4.5);
    p.drawPath(path);
}

void PaintDot(QImage& img, int ox, int oy, const QColor& color)
{
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            // Distance is taken from the cell centre (7.5, 7.5). In the middle row, column 4 gives
            // 3 * 3 = 9, within 3.4 * 3.4 = 11.56, and column 3 gives 16, so the dot spans columns
            // 4 to 10.
            const double dx = x + 0.5 - 7.5, dy = y + 0.5 - 7.5;
            if (dx * dx + dy * dy <= 3.4 * 3.4)
                img.setPixelColor(ox + x, oy + y, color);
        }
}

// Option (round) and check (square) boxes in 15 x 15 cells.
QImage BoxSkin()
{
    // Eight rows of 15: four checked looks, checked disabled at 60, unchecked disabled at 75,
    // unchecked at 90, masks at 105. There is no fifth look row, so 15 * 4 already means the
    // disabled cell.
    QImage img = NewImage(30, 120);
    const Look white = {QColor(0xFF, 0xFF, 0xFF), QColor(0xF1, 0xEC, 0xE6), QColor(0x8C, 0x7A, 0x66)};
    auto option = [&](int oy, const Look& face, const QColor* dot) {
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 15; ++x) {
                // Starting at 0.5 with a diameter of 14 puts the centre at 7.5, the point PaintDot
                // uses too. The mask row below repeats these arguments, and must, to share the
                // disc's edge.
                if (!InRoundRect(x, y, 0.5, 0.5, 14, 14, 7, 0))
                    continue;
                const double t = y / 14.0;
                QColor c =
                    InRoundRect(x, y, 0.5, 0.5, 14, 14, 7, 1) ? Mix(face.top, face.bottom, t) : face.border;
                img.setPixelColor(x, oy + y, c);
            }
        if (dot)
            PaintDot(img, 0, oy, *dot);
    };
    // The check box fills 14 x 14 from (1, 1) with square corners: an unchecked box is copied without a mask.
    auto check = [&](int oy, const Look& face, const QColor* mark) {
        for (int y = 1; y < 15; ++y)
            for (int x = 1; x < 15; ++x) {
                const bool edge = x == 1 || y == 1 || x == 14 || y == 14;
                const double t = (y - 1) / 13.0;
                img.setPixelColor(15 + x, oy + y, edge ? face.border : Mix(face.top, face.bottom, t));
            }
        if (mark)
            PaintCheckMark(img, 15, oy, *mark);
    };
    for (int s = 0; s < 4; ++s) {
        const QColor dot = Darker(kLooks[s].border, 0.95);
        option(15 * s, white, &dot);
        const QColor mark = Qt::white;
        Look filled = kLooks[s];
        // The order matters: the new top comes from the original bottom colour, which the next
        // line darkens.
        filled.top = Mix(filled.bottom, Qt::white, 0.25);
        filled.bottom = Darker(filled.bottom, 0.85);
        check(15 * s, filled, &mark);
    }
    const QColor disDot(0xA8, 0xA2, 0x9A);
    option(60, kDisabled, &disDot);
    check(60, kDisabled, &disDot);
    option(75, kDisabled, nullptr);
    check(75, kDisabled, nullptr);
    option(90, white, nullptr);
    check(90, white, nullptr);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            img.setPixelColor(x, 105 + y,
                              InRoundRect(x, y, 0.5, 0.5, 14, 14, 7, 0) ? kMaskInside : kMaskOutside);
            img.setPixelColor(15 + x, 105 + y, (x >= 1 && y >= 1) ? kMaskInside : kMaskOutside);
        }
    return img;
}

// Slider: thumbs 11 x 13 per row, disabled thumb and mask in row 65, channel pieces below-right.
QImage SliderSkin()
{
    QImage img = NewImage(37, 78);
    // The white fill replaces NewImage's black, so thumb cells are blackened again before
    // PaintFace, which leaves their corners alone. The mask cell needs no such step, as PaintMask
    // writes all of it.
    img.fill(kMaskOutside);
    for (int r = 0; r < 5; ++r) {
        for (int x = 0; x < 22; ++x)
            for (int y = 0; y < 13; ++y)
                img.setPixelColor(x, 13 * r + y, kOutside);
        PaintFace(img, 0, 13 * r, 11, 13, 3, kLooks[r], false);
        Look pressed = kLooks[r];
        pressed.border = Darker(pressed.border, 0.8);
        PaintFace(img, 11, 13 * r, 11, 13, 3, pressed, true);
        for (int c = 0; c < 2; ++c) // a short grip line in the middle of the thumb
            for (int y = 4; y <= 8; ++y)
                img.setPixelColor(11 * c + 5, 13 * r + y, Darker(kLooks[r].border, c ? 0.8 : 1.0));
    }
    for (int x = 0; x < 11; ++x)
        for (int y = 0; y < 13; ++y)
            img.setPixelColor(x, 65 + y, kOutside);
    PaintFace(img, 0, 65, 11, 13, 3, kDisabled, false);
    PaintMask(img, 11, 65, 11, 13, 3);
    // Channel: a sunken groove 5 pixels high.
    const QColor groove[5] = {QColor(0x8A, 0x7E, 0x72), QColor(0xB8, 0xAE, 0xA3), QColor(0xE2, 0xDC, 0xD5),
                              QColor(0xF4, 0xF1, 0xEC), QColor(0xFF, 0xFF, 0xFF)};
    for (int x = 23; x <= 30; ++x)
        for (int y = 0; y < 5; ++y) {
            QColor c = groove[y];
            // The left end is darkened and the right end lightened. min(y, 3) keeps the lowest
            // pixel of the left end from starting at the white of groove[4].
            if (x == 23)
                c = Darker(groove[std::min(y, 3)], 0.85);
            if (x == 30)
                c = Mix(groove[y], Qt::white, 0.5);
            img.setPixelColor(x, 66 + y, c);
        }
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 4; ++y)
            img.setPixelColor(32 + x, 66 + y, groove[std::min(x, 4)]);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            img.setPixelColor(32 + x, 71 + y, groove[4 - std::min(y, 4)]);
    return img;
}

// Progress bar: bar colours 10 x 14 per row at x 0, frame pieces 10 x 14 at x 10.
QImage ProgressSkin()
{
    QImage img = NewImage(20, 70);
    const Look bars[5] = {
        {QColor(0xFF, 0xD9, 0x9E), QColor(0xF0, 0x8C, 0x1E), {}},
        {QColor(0xB8, 0xD8, 0xFF), QColor(0x3A, 0x80, 0xD8), {}},
        {QColor(0xC8, 0xEC, 0xB0), QColor(0x4E, 0xA8, 0x2E), {}},
        {QColor(0xFF, 0xC4, 0xB8), QColor(0xD8, 0x50, 0x40), {}},
        {QColor(0xE8, 0xE4, 0xDE), QColor(0xA8, 0xA0, 0x96), {}},
    };
    for (int r = 0; r < 5; ++r)
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 10; ++x) {
                QColor c = Mix(bars[r].top, bars[r].bottom, y / 13.0);
                if (y == 2)
                    c = Mix(c, Qt::white, 0.5);
                img.setPixelColor(x, 14 * r + y, c);
            }
    const Look trough = {QColor(0xE6, 0xE0, 0xD8), QColor(0xFF, 0xFF, 0xFF), QColor(0x8C, 0x7A, 0x66)};
    QImage frame = NewImage(20, 14);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 20; ++x) {
            if (!InRoundRect(x, y, 0, 0, 20, 14, 4, 0))
                continue;
            const bool border = !InRoundRect(x, y, 0, 0, 20, 14, 4, 1);
            frame.setPixelColor(x, y, border ? trough.border : Mix(trough.top, trough.bottom, y / 13.0));
        }
    QImage mask = NewImage(20, 14);
    PaintMask(mask, 0, 0, 20, 14, 4);
    // Frame and mask are drawn 20 wide and cut into halves. Column 9 lies clear of the corners of
    // radius 4, so repeating it ten times gives a middle piece that joins both ends.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 10; ++x) {
            img.setPixel(10 + x, y, frame.pixel(x, y));
            img.setPixel(10 + x, 14 + y, frame.pixel(10 + x, y));
            img.setPixel(10 + x, 28 + y, frame.pixel(9, y));
            img.setPixel(10 + x, 42 + y, mask.pixel(x, y));
            img.setPixel(10 + x, 56 + y, mask.pixel(10 + x, y));
        }
    return img;
}

// Framed pane: a 15 x 15 rounded frame at (0, 0) cut into corners and edges, its masks at (15, 0).
QImage FrameSkin(const QColor& border, const QColor& band)
{
    QImage img = NewImage(30, 15);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            // One test feeds both halves: the mask gets every pixel, the frame only those inside,
            // so the frame's corners keep the black fill. Radius 6 leaves 15 - 12 = 3 straight
            // pixels along each side.
            const bool in = InRoundRect(x, y, 0, 0, 15, 15, 6, 0);
            img.setPixelColor(15 + x, y, in ? kMaskInside : kMaskOutside);
            if (!in)
                continue;
            QColor c = band;
            if (!InRoundRect(x, y, 0, 0, 15, 15, 6, 1))
                c = border;
            else if (!InRoundRect(x, y, 0, 0, 15, 15, 6, 2))
                c = Mix(band, Qt::white, 0.7);
            img.setPixelColor(x, y, c);
        }
    return img;
}

bool Save(const QImage& img, const QString& folder, int id)
{
    // filePath only joins the names; the folder must exist already, or the save fails and is
    // reported. The suffix selects the PNG format.
    const QString path = QDir(folder).filePath(QStringLiteral("skin%1.png").arg(id));
    if (img.convertToFormat(QImage::Format_RGB888).save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Checked after QGuiApplication is built, because its constructor takes the options it handles
    // itself out of argc and argv.
    if (argc < 2) {
        std::fprintf(stderr, "usage: skingen <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // &= evaluates its right side even when ok is already false, so one failed write does not stop
    // the others. The exit code is 1 for a failed write and 2 for a call without a folder.
    bool ok = true;
    ok &= Save(IconSkin(), folder, 101);
    ok &= Save(FrameSkin(QColor(0x8C, 0x7A, 0x66), QColor(0xF6, 0xF1, 0xEA)), folder, 102);
    ok &= Save(PushSkin(), folder, 103);
    ok &= Save(SliderSkin(), folder, 104);
    ok &= Save(FrameSkin(QColor(0xB0, 0x6A, 0x18), QColor(0xFF, 0xE6, 0xC2)), folder, 105);
    ok &= Save(ProgressSkin(), folder, 106);
    ok &= Save(BoxSkin(), folder, 107);
    return ok ? 0 : 1;
}
