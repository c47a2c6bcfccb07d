// Draws the album programs' icons (page commands, zoom, stacking, page-turn corners, the window icon) and
// the picture at the left of the editor's command bar. Run it with the output folder as its argument; the PNG
// files it writes are committed beside it.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

const QColor kInk(0x2E, 0x3A, 0x4E);
const QColor kBlue(0x2F, 0x6F, 0xC8);
const QColor kGreen(0x3C, 0x9A, 0x4A);
const QColor kRed(0xC8, 0x3A, 0x30);
const QColor kPaper(0xFA, 0xFA, 0xF4);

// The two blue picture boxes scale with the page while their inset stays 3. A 20 x 26 page at (5,
// 3) gets boxes 10 wide and 7.8 high, at y = 6 and y = 17.3. Pen and brush stay changed, so
// callers set their own before drawing on top.
void Page(QPainter& p, QRectF r)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setBrush(QColor(0xCF, 0xE6, 0xFF));
    p.drawRect(QRectF(r.left() + 3, r.top() + 3, r.width() * 0.5, r.height() * 0.3));
    p.drawRect(QRectF(r.left() + 3, r.top() + r.height() * 0.55, r.width() * 0.5, r.height() * 0.3));
}

// s is half an arm's length, and the round caps add half the pen width. Centred at x = 24 with s =
// 5, the sign reaches 30.75, just inside a 32-pixel icon.
void Plus(QPainter& p, QPointF c, double s, QColor colour)
{
    p.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - s), QPointF(c.x(), c.y() + s));
}

// The two outlines mirror each other about x = 16, the middle of the 32-pixel canvas: 9 pairs with
// 23 and 26 with 6. Change both together.
void Triangle(QPainter& p, bool right)
{
    QPainterPath path;
    if (right) {
        path.moveTo(9, 5);
        path.lineTo(26, 16);
        path.lineTo(9, 27);
    } else {
        path.moveTo(23, 5);
        path.lineTo(6, 16);
        path.lineTo(23, 27);
    }
    path.closeSubpath();
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kBlue);
    p.drawPath(path);
}

// The circle's centre is (13, 13), where the strokes of the sign cross. The horizontal stroke is
// drawn for either sign; a positive one adds the upright and turns minus into plus.
void Lens(QPainter& p, int sign)
{
    p.setPen(QPen(kInk, 3));
    p.setBrush(QColor(0xE8, 0xF2, 0xFF));
    p.drawEllipse(QRectF(4, 4, 18, 18));
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 13), QPointF(18, 13));
    if (sign > 0)
        p.drawLine(QPointF(13, 8), QPointF(13, 18));
}

// The blue square is always the lower right one and the grey the upper left. Only the painting
// order differs, so their overlap from 12 to 20 shows the blue one in front or behind.
void Stack(QPainter& p, bool front)
{
    const QRectF back(4, 4, 16, 16), top(12, 12, 16, 16);
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(front ? QColor(0xD8, 0xD8, 0xD8) : kBlue);
    p.drawRect(front ? back : top);
    p.setBrush(front ? kBlue : QColor(0xD8, 0xD8, 0xD8));
    p.drawRect(front ? top : back);
}

// The album: a blue cover with a photo and a caption on it.
void AlbumBook(QPainter& p, QRectF cover, double pen)
{
    // Positions are fractions of a 22 x 26 cover, so at that size they come out whole: in a cover
    // at (5, 3) the photo sits at (10, 7), 13 x 9, and the caption at y = 19. Other sizes keep the
    // proportions, but the line width does not scale and is passed in.
    const double x = cover.left() + cover.width() * 5 / 22, w = cover.width() * 13 / 22;
    p.setPen(QPen(kInk, pen));
    p.setBrush(QColor(0x3C, 0x6E, 0xB4));
    p.drawRoundedRect(cover, 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(x, cover.top() + cover.height() * 4 / 26, w, cover.height() * 9 / 26));
    p.setBrush(kGreen);
    p.drawRect(QRectF(x, cover.top() + cover.height() * 16 / 26, w, cover.height() * 5 / 26));
}

// Each number becomes the name of the PNG, so it must be unique here and among the other images,
// or a later file overwrites an earlier one. The drawings use fixed coordinates for the 32 x 32
// canvas that main passes to Save.
const std::pair<int, std::function<void(QPainter&)>> kIcons[] = {
    {128, [](QPainter& p) { AlbumBook(p, QRectF(5, 3, 22, 26), 1.5); }},
    {135,
     [](QPainter& p) {
         // Painted from back to front: the grey body covers the bottom edge of the upper sheet,
         // and the lower sheet lies over the body.
         p.setPen(QPen(kInk, 1.5));
         p.setBrush(kPaper);
         p.drawRect(QRectF(9, 3, 14, 10));
         p.setBrush(QColor(0x9A, 0xA6, 0xB8));
         p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
         p.setBrush(kPaper);
         p.drawRect(QRectF(9, 20, 14, 9));
     }},
    {143,
     [](QPainter& p) {
         Page(p, QRectF(5, 3, 20, 26));
         p.setPen(QPen(kRed, 2.5));
         p.drawLine(QPointF(17, 27), QPointF(28, 14));
     }},
    {309,
     [](QPainter& p) {
         Page(p, QRectF(11, 5, 17, 23));
         Plus(p, QPointF(8, 10), 5, kGreen);
     }},
    {172,
     [](QPainter& p) {
         Page(p, QRectF(4, 5, 17, 23));
         Plus(p, QPointF(24, 22), 5, kGreen);
     }},
    {173, [](QPainter& p) { Triangle(p, false); }},
    {179, [](QPainter& p) { Triangle(p, true); }},
    {219, [](QPainter& p) { Lens(p, -1); }},
    {221, [](QPainter& p) { Lens(p, 1); }},
    {220,
     [](QPainter& p) {
         p.setPen(QPen(kInk, 1.5));
         p.setBrush(kPaper);
         p.drawRect(QRectF(9, 4, 14, 24));
         p.setPen(QPen(kBlue, 2.5));
         p.drawLine(QPointF(3, 16), QPointF(29, 16));
         p.drawLine(QPointF(3, 12), QPointF(3, 20));
         p.drawLine(QPointF(29, 12), QPointF(29, 20));
     }},
    {278, [](QPainter& p) { Stack(p, false); }},
    {279, [](QPainter& p) { Stack(p, true); }},
    {280,
     [](QPainter& p) {
         p.setPen(QPen(kRed, 4, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(7, 7), QPointF(25, 25));
         p.drawLine(QPointF(25, 7), QPointF(7, 25));
     }},
    {138,
     [](QPainter& p) {
         p.setPen(QPen(kInk, 1.5));
         p.setBrush(kPaper);
         p.drawRect(QRectF(4, 4, 24, 24));
         p.setPen(QPen(kBlue, 1.5));
         // Gives lines at 10, 16 and 22; 28 is left out because it is the square's own right edge.
         for (int x = 10; x < 28; x += 6)
             p.drawLine(QPointF(x, 6), QPointF(x, 26));
         p.setPen(QPen(kRed, 2));
         p.drawLine(QPointF(6, 22), QPointF(26, 9));
     }},
};

// The viewer's page-turn marks (24 x 32): the lower corner of a page curling up, to the left (140, on a
// left page) or to the right (141, on a right page).
void PageCorner(QPainter& p, bool right)
{
    // Maps x to 24 - x, so the one drawing below serves both corners. The shift must come first:
    // scaling first would send x to -24 - x, outside the image. The transform is not undone
    // because Save makes a new painter for each image.
    if (right) {
        p.translate(24, 0);
        p.scale(-1, 1);
    }
    QPainterPath fold;
    fold.moveTo(2, 31);
    fold.lineTo(2, 12);
    fold.quadTo(9, 20, 22, 31);
    fold.closeSubpath();
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(0xE4, 0xE4, 0xDC));
    p.drawPath(fold);
    p.setPen(QPen(kBlue, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 8), QPointF(7, 8));
    p.drawLine(QPointF(7, 8), QPointF(11, 4));
    p.drawLine(QPointF(7, 8), QPointF(11, 12));
}

const std::pair<int, std::function<void(QPainter&)>> kCorners[] = {
    {140, [](QPainter& p) { PageCorner(p, false); }},
    {141, [](QPainter& p) { PageCorner(p, true); }},
};

// A new QImage holds undefined pixels, hence the transparent fill before drawing. The painter is
// ended before saving so that it has finished with the image. The folder must exist already, as
// save does not create it.
bool Save(const QString& folder, int id, QSize size, const std::function<void(QPainter&)>& draw)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return image.save(folder + QStringLiteral("/%1.png").arg(id));
}

// The picture left of the command bar: the album mark and the program's name.
constexpr int kMarkId = 144;
// Serves both as the canvas size and as the source of the text rectangle, so the two stay in step.
const QSize kMarkSize(68, 30);

void Mark(QPainter& p)
{
    // The cover ends at x = 20 and the text starts at 23. If the font named below is not
    // installed, Qt substitutes another, so the result can differ between machines.
    AlbumBook(p, QRectF(2, 3, 18, 24), 1.2);
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRectF(23, 0, kMarkSize.width() - 23, kMarkSize.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("ラモナ３"));
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before any text is drawn, because Qt's fonts need it. It also removes Qt's own
    // options from argc and argv, so the count tested next covers only what remains.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: albumicongen <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // The first image that cannot be saved ends the run with 1, and files already written stay in
    // the folder. An exit code of 2 means the folder argument was missing.
    for (const auto& [id, draw] : kIcons)
        if (!Save(folder, id, QSize(32, 32), draw))
            return 1;
    for (const auto& [id, draw] : kCorners)
        if (!Save(folder, id, QSize(24, 32), draw))
            return 1;
    return Save(folder, kMarkId, kMarkSize, Mark) ? 0 : 1;
}
