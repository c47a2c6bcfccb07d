// Draws the shipped clip-art: simple marks for site photos (arrows, circles and frames, signs) as PNG
// files with transparency, one sub-folder per group. Run at build time into the program folder.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor kRed(220, 30, 30);
const QColor kYellow(250, 210, 0);
const QColor kBlue(30, 90, 210);
const QColor kGreen(20, 150, 60);

using Draw = std::function<void(QPainter&, QSize)>;

// False when the PNG cannot be saved; a file of the same name is replaced. The folder is joined to
// the name as it stands, so it must exist already and end in a slash, both of which main sees to.
bool Write(const QString& folder, const QString& name, QSize size, const Draw& draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill the parts a mark leaves unpainted
    // would show garbage instead of being transparent.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before save reads the image.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, size);
    }
    return image.save(folder + name + QStringLiteral(".png"), "PNG");
}

// An arrow pointing right in a w x h box, turned by angle degrees about the centre.
Draw Arrow(QColor colour, double angle, bool twoHeads = false)
{
    // The captures are copies because the returned function runs later, inside Write, when this
    // call's parameters are gone.
    return [=](QPainter& p, QSize size) {
        const double w = size.width(), h = size.height();
        p.translate(w / 2, h / 2);
        // Qt's y axis points down, so a positive angle turns clockwise: 90 points the arrow down
        // and -90 up. The translate before it makes the centre of the box the pivot.
        p.rotate(angle);
        const double len = std::min(w, h) * 0.9 / (angle == 0 || angle == 180 ? 1.0 : 1.0);
        // shaft and headWidth are measured from the axis to one side, so the drawn widths are
        // double. In a 256 x 128 box len is 115.2, the shaft 27.6 thick and the head 69.1 across.
        // Taking the length from the shorter side keeps a turned arrow inside the box.
        const double half = len / 2, shaft = len * 0.12, head = len * 0.3, headWidth = len * 0.3;
        QPainterPath path;
        path.moveTo(half, 0);
        path.lineTo(half - head, -headWidth);
        path.lineTo(half - head, -shaft);
        // The outline runs from the right tip along the upper edge to the left end and back along
        // the lower edge; just the left end differs between the two kinds.
        if (twoHeads) {
            path.lineTo(-half + head, -shaft);
            path.lineTo(-half + head, -headWidth);
            path.lineTo(-half, 0);
            path.lineTo(-half + head, headWidth);
            path.lineTo(-half + head, shaft);
        } else {
            path.lineTo(-half, -shaft);
            path.lineTo(-half, shaft);
        }
        path.lineTo(half - head, shaft);
        path.lineTo(half - head, headWidth);
        path.closeSubpath();
        p.setPen(QPen(Qt::white, len * 0.02));
        p.setBrush(colour);
        p.drawPath(path);
    };
}

Draw CurvedArrow(QColor colour)
{
    return [=](QPainter& p, QSize size) {
        const double s = std::min(size.width(), size.height());
        p.setPen(QPen(colour, s * 0.09, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        const QRectF arc(s * 0.15, s * 0.2, s * 0.7, s * 0.7);
        // drawArc takes sixteenths of a degree, counterclockwise from three o'clock. The arc
        // starts at 200 degrees on the left, runs clockwise over the top and stops at -20 degrees
        // on the lower right, where the head is drawn.
        p.drawArc(arc, 200 * 16, -220 * 16);
        QPainterPath head;
        const QPointF tip(s * 0.88, s * 0.62);
        head.moveTo(tip);
        head.lineTo(tip + QPointF(-s * 0.2, -s * 0.06));
        head.lineTo(tip + QPointF(-s * 0.02, -s * 0.22));
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(head);
    };
}

Draw Ring(QColor colour, double aspect)
{
    return [=](QPainter& p, QSize size) {
        const double s = std::min(size.width(), size.height());
        p.setPen(QPen(colour, s * 0.06));
        p.setBrush(Qt::NoBrush);
        // The shape follows the image: with aspect 1 a 256 x 256 image gets a circle 230.4 across
        // and a 256 x 128 one an ellipse of 230.4 x 115.2.
        const double w = size.width() * 0.9, h = size.height() * 0.9 / aspect;
        p.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), w / 2, h / 2);
    };
}

Draw Frame(QColor colour, double radius)
{
    return [=](QPainter& p, QSize size) {
        const double s = std::min(size.width(), size.height());
        const double pen = s * 0.06;
        p.setPen(QPen(colour, pen));
        p.setBrush(Qt::NoBrush);
        // The stroke is centred on the rectangle's edge, so an inset of one pen width leaves half
        // a pen clear around it: for 256 x 256 the pen is 15.36 and the margin 7.68. The radius is
        // a fraction of the shorter side.
        p.drawRoundedRect(QRectF(pen, pen, size.width() - 2 * pen, size.height() - 2 * pen), radius * s,
                          radius * s);
    };
}

Draw Check(QColor colour)
{
    return [=](QPainter& p, QSize size) {
        const double s = std::min(size.width(), size.height());
        p.setPen(QPen(colour, s * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(
            QPolygonF({QPointF(s * 0.15, s * 0.55), QPointF(s * 0.4, s * 0.8), QPointF(s * 0.85, s * 0.2)}));
    };
}

Draw Cross(QColor colour)
{
    return [=](QPainter& p, QSize size) {
        const double s = std::min(size.width(), size.height());
        p.setPen(QPen(colour, s * 0.14, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.18, s * 0.18), QPointF(s * 0.82, s * 0.82));
        p.drawLine(QPointF(s * 0.82, s * 0.18), QPointF(s * 0.18, s * 0.82));
    };
}

Draw Warning()
{
    return [](QPainter& p, QSize size) {
        const double s = std::min(size.width(), size.height());
        QPolygonF triangle(
            {QPointF(s * 0.5, s * 0.06), QPointF(s * 0.95, s * 0.9), QPointF(s * 0.05, s * 0.9)});
        p.setPen(QPen(Qt::black, s * 0.04, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(kYellow);
        p.drawPolygon(triangle);
        // Without a pen the bar and dot keep their exact sizes, which leaves a gap between the
        // bar's end at 0.66 s and the dot's top at 0.715 s.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(s * 0.455, s * 0.3, s * 0.09, s * 0.36), s * 0.04, s * 0.04);
        p.drawEllipse(QPointF(s * 0.5, s * 0.77), s * 0.055, s * 0.055);
    };
}

Draw Star(QColor colour)
{
    return [=](QPainter& p, QSize size) {
        const double s = std::min(size.width(), size.height());
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Even points are the outer tips and odd ones the inner corners, 36 degrees apart,
            // starting straight up.
            const double r = (i % 2 ? 0.2 : 0.46) * s;
            const double a = -M_PI / 2 + i * M_PI / 5;
            // The upper tip reaches 0.46 s from the middle but the lower ones just 0.37 s down, so
            // the shift of 0.03 s evens out the margins: the star spans about 0.07 s to 0.90 s.
            star << QPointF(s / 2 + r * std::cos(a), s / 2 + r * std::sin(a) + s * 0.03);
        }
        p.setPen(QPen(Qt::white, s * 0.02));
        p.setBrush(colour);
        p.drawPolygon(star);
    };
}

Draw Numbered(int n, QColor colour)
{
    return [=](QPainter& p, QSize size) {
        const double s = std::min(size.width(), size.height());
        p.setPen(QPen(Qt::white, s * 0.04));
        p.setBrush(colour);
        p.drawEllipse(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(int(s * 0.6));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        // The text is centred in the same s x s square as the disc, so the two stay together even
        // in an image that is not square.
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QString::number(n));
    };
}

} // namespace

int main(int argc, char** argv)
{
    // Numbered draws text, and Qt's fonts need the application object to exist first.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: clipartgen <output folder>\n");
        return 2;
    }
    // cleanPath drops a trailing slash, so "out" and "out/" both become "out/".
    const QString root = QDir::cleanPath(QString::fromLocal8Bit(argv[1])) + QLatin1Char('/');
    struct Item
    {
        const char* folder;
        const char* name;
        QSize size;
        Draw draw;
    };
    const QSize wide(256, 128), square(256, 256);
    const Item items[] = {
        {"矢印", "右", wide, Arrow(kRed, 0)},
        {"矢印", "左", wide, Arrow(kRed, 180)},
        {"矢印", "上", QSize(128, 256), Arrow(kRed, -90)},
        {"矢印", "下", QSize(128, 256), Arrow(kRed, 90)},
        {"矢印", "右上", square, Arrow(kRed, -45)},
        {"矢印", "両方向", wide, Arrow(kBlue, 0, true)},
        {"矢印", "回転", square, CurvedArrow(kRed)},
        {"丸・四角", "円", square, Ring(kRed, 1)},
        {"丸・四角", "楕円", wide, Ring(kRed, 1)},
        {"丸・四角", "四角", square, Frame(kRed, 0)},
        {"丸・四角", "角丸四角", wide, Frame(kYellow, 0.15)},
        {"丸・四角", "青枠", square, Frame(kBlue, 0)},
        {"記号", "チェック", square, Check(kGreen)},
        {"記号", "バツ", square, Cross(kRed)},
        {"記号", "注意", square, Warning()},
        {"記号", "星", square, Star(kYellow)},
        {"記号", "番号1", square, Numbered(1, kRed)},
        {"記号", "番号2", square, Numbered(2, kRed)},
        {"記号", "番号3", square, Numbered(3, kRed)},
    };
    for (const Item& item : items) {
        const QString folder = root + QString::fromUtf8(item.folder) + QLatin1Char('/');
        // mkpath also succeeds for an existing folder, so the marks of a group can share one. The
        // first failure ends the run and leaves the files written so far.
        if (!QDir().mkpath(folder) || !Write(folder, QString::fromUtf8(item.name), item.size, item.draw)) {
            std::fprintf(stderr, "clipartgen: cannot write %s\n",
                         qPrintable(folder + QString::fromUtf8(item.name)));
            return 1;
        }
    }
    return 0;
}
