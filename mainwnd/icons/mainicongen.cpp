// Draws the main window's icons (pane buttons, tabs, bottom bar, the move cursor). Run it with the output
// folder as its argument; the PNG files it writes are committed beside it.

#include "ruledsheet.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

// Shared by the helpers and the icon table, so changing one of these alters every icon that uses
// it.
const QColor kInk(0x2E, 0x3A, 0x4E);
const QColor kBlue(0x2F, 0x6F, 0xC8);
const QColor kGreen(0x3C, 0x9A, 0x4A);
const QColor kFolder(0xE8, 0xB8, 0x3C);
const QColor kPaper(0xFA, 0xFA, 0xF4);

// The tab takes 40% of the width and the top 20% of the height. The body starts at 15%, so it
// overlaps the tab and no gap shows. For the rectangle at (2, 6) sized 24 by 20, the tab ends at y
// 10 and the body runs from y 9 to 26.
void Folder(QPainter& p, QRectF r)
{
    p.setPen(QPen(QColor(0x8A, 0x6A, 0x1E), 1.5));
    p.setBrush(kFolder);
    p.drawRect(QRectF(r.left(), r.top(), r.width() * 0.4, r.height() * 0.2));
    p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.15, r.width(), r.height() * 0.85));
}

void Arrow(QPainter& p, QPointF from, QPointF to, QColor colour)
{
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // The line runs backwards from the tip because setLength and setAngle keep the first point
    // fixed, so both barbs start at the tip. For an upward arrow the backward angle is 270
    // degrees, giving barbs at 305 and 235. The two end points must differ, or there is no
    // direction to turn from.
    const QLineF line(to, from);
    QLineF a = line, b = line;
    a.setLength(9);
    b.setLength(9);
    a.setAngle(line.angle() + 35);
    b.setAngle(line.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// The hill's points are fractions of the rectangle, so the same picture works at any size. The
// helper leaves its own pen and a green brush set; callers that draw more afterwards must set
// theirs again.
void Picture(QPainter& p, QRectF r)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(0xCF, 0xE6, 0xFF));
    p.drawRect(r);
    QPainterPath hill;
    hill.moveTo(r.left(), r.bottom());
    hill.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.45);
    hill.lineTo(r.left() + r.width() * 0.65, r.top() + r.height() * 0.7);
    hill.lineTo(r.right(), r.top() + r.height() * 0.35);
    hill.lineTo(r.right(), r.bottom());
    p.setBrush(kGreen);
    p.drawPath(hill);
}

void Rotate(QPainter& p, bool right)
{
    p.setPen(QPen(kBlue, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. Right starts at
    // 200 and sweeps 250 clockwise; left starts at -20 and sweeps 250 anticlockwise, its mirror
    // image.
    p.drawArc(QRectF(6, 6, 20, 20), right ? 200 * 16 : -20 * 16, right ? -250 * 16 : 250 * 16);
    const QPointF tip = right ? QPointF(24, 8) : QPointF(8, 8);
    QPolygonF head;
    // The offsets are taken from an anchor, and the head's point lies 7 below it: for right, the
    // anchor (24, 8) gives the corners (29, 6), (18, 4) and (24, 15).
    head << tip + QPointF(right ? 5 : -5, -2) << tip + QPointF(right ? -6 : 6, -4) << tip + QPointF(0, 7);
    p.setBrush(kBlue);
    p.setPen(Qt::NoPen);
    p.drawPolygon(head);
}

void Info(QPainter& p)
{
    p.setPen(QPen(kBlue.darker(120), 2));
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    // Without a pen the dot and the stem keep their exact width of 4.5 and line up at x 14.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(14, 7, 4.5, 4.5));
    p.drawRect(QRectF(14, 13.5, 4.5, 12));
}

// Each entry pairs a file name without its extension with the function that draws it on a 32 by 32
// canvas. Names must be unique, since a repeated one would overwrite the earlier file. Later
// shapes cover earlier ones, so the order of calls inside an entry matters.
const std::pair<const char*, std::function<void(QPainter&)>> kIcons[] = {
    {"128", [](QPainter& p) { Picture(p, QRectF(3, 7, 26, 19)); }},
    {"167",
     [](QPainter& p) {
         Folder(p, QRectF(2, 6, 24, 20));
         Picture(p, QRectF(14, 14, 16, 12));
     }},
    {"168",
     [](QPainter& p) {
         p.setPen(QPen(kInk, 3.5));
         p.setBrush(QColor(0xE8, 0xF2, 0xFF));
         p.drawEllipse(QRectF(4, 4, 16, 16));
         p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
         // The handle starts just outside the ring, about 9.9 from its centre against a radius of
         // 8, and the round cap closes the gap.
         p.drawLine(QPointF(19, 19), QPointF(28, 28));
     }},
    {"171", Info},
    {"356", Info},
    {"172",
     [](QPainter& p) {
         Folder(p, QRectF(2, 6, 24, 20));
         // Set after Folder, which leaves its own brown pen behind. The plus is centred on (24,
         // 22) with arms of 8.
         p.setPen(QPen(kGreen, 4));
         p.drawLine(QPointF(24, 14), QPointF(24, 30));
         p.drawLine(QPointF(16, 22), QPointF(32, 22));
     }},
    {"359",
     [](QPainter& p) {
         // The connecting lines come first so that the folders cover their ends. The branches at y
         // 16 and 26 meet the middle of the two lower folders' left edges.
         p.setPen(QPen(kInk, 2));
         p.drawLine(QPointF(8, 8), QPointF(8, 26));
         p.drawLine(QPointF(8, 16), QPointF(16, 16));
         p.drawLine(QPointF(8, 26), QPointF(16, 26));
         Folder(p, QRectF(2, 2, 12, 10));
         Folder(p, QRectF(16, 11, 12, 10));
         Folder(p, QRectF(16, 21, 12, 10));
     }},
    {"286",
     [](QPainter& p) {
         p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(8, 8), QPointF(24, 24));
         p.drawLine(QPointF(24, 8), QPointF(8, 24));
     }},
    {"289",
     [](QPainter& p) {
         Picture(p, QRectF(2, 8, 20, 16));
         p.setPen(QPen(kGreen, 4, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(24, 14), QPointF(24, 28));
         p.drawLine(QPointF(17, 21), QPointF(31, 21));
     }},
    {"290",
     [](QPainter& p) {
         Picture(p, QRectF(2, 8, 20, 16));
         p.setPen(QPen(QColor(0xC8, 0x3C, 0x2F), 4, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(17, 22), QPointF(30, 22));
     }},
    {"280",
     [](QPainter& p) {
         RuledSheet(p, QRectF(5, 3, 22, 26));
         p.setPen(QPen(QColor(0xC8, 0x3C, 0x2F), 3.5, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(10, 10), QPointF(22, 22));
         p.drawLine(QPointF(22, 10), QPointF(10, 22));
     }},
    {"292", [](QPainter& p) { Arrow(p, QPointF(16, 28), QPointF(16, 5), kBlue); }},
    {"291", [](QPainter& p) { Arrow(p, QPointF(16, 4), QPointF(16, 27), kBlue); }},
    {"367", [](QPainter& p) { Arrow(p, QPointF(26, 26), QPointF(7, 7), kGreen); }},
    {"366", [](QPainter& p) { Arrow(p, QPointF(6, 6), QPointF(25, 25), kGreen); }},
    {"IDI_16SANKOU", [](QPainter& p) { RuledSheet(p, QRectF(4, 2, 24, 28)); }},
    {"206", [](QPainter& p) { Rotate(p, false); }},
    {"207", [](QPainter& p) { Rotate(p, true); }},
    {"307", [](QPainter& p) { Picture(p, QRectF(9, 11, 14, 11)); }},
    {"308", [](QPainter& p) { Picture(p, QRectF(2, 5, 28, 22)); }},
    {"244",
     [](QPainter& p) {
         p.setPen(QPen(Qt::white, 2));
         p.setBrush(QColor(0x44, 0x4C, 0x5A));
         p.drawRoundedRect(QRectF(3, 9, 26, 18), 3, 3);
         p.drawRect(QRectF(11, 5, 10, 5));
         p.setBrush(QColor(0x9C, 0xC8, 0xF0));
         p.drawEllipse(QRectF(10, 12, 12, 12));
     }},
    {"260",
     [](QPainter& p) {
         p.setPen(QPen(Qt::white, 2));
         p.setBrush(QColor(0xF2, 0xD8, 0xA8));
         p.drawEllipse(QRectF(3, 5, 26, 22));
         const QColor dots[] = {QColor(0xE0, 0x40, 0x40), QColor(0x40, 0xA0, 0x40), QColor(0x40, 0x60, 0xE0)};
         // The dots stand at x 7, 14 and 21, and i % 2 drops the middle one by 3, giving y 10, 13,
         // 10.
         for (int i = 0; i < 3; ++i) {
             p.setBrush(dots[i]);
             p.drawEllipse(QRectF(7 + i * 7, 10 + (i % 2) * 3, 6, 6));
         }
     }},
    {"247",
     [](QPainter& p) {
         p.setPen(QPen(Qt::white, 2));
         p.setBrush(kPaper);
         p.drawRect(QRectF(9, 3, 14, 10));
         p.setBrush(QColor(0x60, 0x68, 0x78));
         // Drawn between the two sheets: it covers the foot of the upper one, while the lower one
         // is laid over it.
         p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
         p.setBrush(kPaper);
         p.drawRect(QRectF(9, 20, 14, 9));
     }},
    {"249",
     [](QPainter& p) {
         p.setPen(QPen(Qt::white, 2));
         p.setBrush(QColor(0xB0, 0x40, 0x40));
         p.drawRect(QRectF(5, 3, 22, 26));
         // Comes last because Picture replaces the white pen used for the frame.
         Picture(p, QRectF(9, 9, 14, 11));
     }},
    {"245",
     [](QPainter& p) {
         Picture(p, QRectF(3, 4, 20, 16));
         p.setPen(QPen(Qt::white, 2));
         p.setBrush(QColor(0x9C, 0xC8, 0xF0));
         p.drawEllipse(QRectF(13, 11, 13, 13));
         p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(24, 22), QPointF(29, 28));
     }},
    {"357",
     [](QPainter& p) {
         p.setPen(QPen(Qt::white, 2));
         p.setBrush(QColor(0x3A, 0x6E, 0xA8));
         p.drawEllipse(QRectF(3, 3, 26, 26));
         p.setBrush(Qt::white);
         p.drawEllipse(QRectF(13, 13, 6, 6));
         QFont font;
         // A pixel size keeps the lettering the same whatever the screen resolution. The text
         // takes its colour from the pen, still white from above, not from the brush.
         font.setPixelSize(8);
         font.setBold(true);
         p.setFont(font);
         p.drawText(QRectF(3, 20, 26, 9), Qt::AlignCenter, QStringLiteral("XML"));
     }},
    {"IDC_CURMOVE",
     [](QPainter& p) {
         for (QPointF to : {QPointF(16, 3), QPointF(16, 29), QPointF(3, 16), QPointF(29, 16)})
             Arrow(p, QPointF(16, 16), to, Qt::black);
     }},
};

} // namespace

// Returns 2 without a folder argument, 1 at the first file that cannot be saved, and 0 when all
// are written. Files saved before a failure stay in place.
int main(int argc, char** argv)
{
    // Must exist before any drawing, because the text in icon 357 needs the font system that it
    // sets up.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mainicongen <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Makes missing parent folders too. The result is not tested here; a folder that could not be
    // made shows up as a failed save below.
    QDir().mkpath(folder);
    for (const auto& [name, draw] : kIcons) {
        QImage image(32, 32, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so without this the background would be noise instead
        // of transparent.
        image.fill(Qt::transparent);
        // A new painter for each icon keeps pens, brushes and fonts from leaking into the next
        // one.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        // Painting is finished before the image is saved.
        painter.end();
        if (!image.save(folder + '/' + QString::fromLatin1(name) + QStringLiteral(".png")))
            return 1;
    }
    return 0;
}
