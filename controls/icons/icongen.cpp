// Draws the library tree's icons, the shelf's placeholder picture, the open dialog's and the wizard's
// button and tree icons, the reference-drawing sheet and the About box's picture. Run it with the output
// folder as its argument; the PNG files it writes are committed beside it.

#include "ruledsheet.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

enum class Icon
{
    Folder,
    FolderOpen,
    RecycleBin
};

// A folder's outline pen and its tab, whose top edge is at top; leaves the folder brush set.
void FolderTab(QPainter& p, qreal top)
{
    p.setPen(QPen(QColor(0x8A, 0x6A, 0x1E), 1));
    p.setBrush(QColor(0xE8, 0xB8, 0x3C));
    p.drawRect(QRectF(1.5, top, 5, 2));
}

// An open folder's back and its front flap below a tab drawn at top.
void OpenFolderBody(QPainter& p, qreal top, qreal width)
{
    p.drawRect(QRectF(1.5, top + 1, width, 9));
    QPainterPath flap;
    flap.moveTo(3.5, top + 4);
    flap.lineTo(15.5, top + 4);
    flap.lineTo(13.5, top + 10);
    flap.lineTo(1.5, top + 10);
    flap.closeSubpath();
    p.setBrush(QColor(0xF8, 0xD8, 0x70));
    p.drawPath(flap);
}

QImage DrawIcon(Icon icon)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (icon == Icon::RecycleBin) {
        p.setPen(QPen(QColor(0x50, 0x5A, 0x66), 1));
        p.setBrush(QColor(0xC8, 0xD2, 0xDC));
        p.drawRect(QRectF(3.5, 4.5, 9, 10));
        p.drawLine(QPointF(2, 3.5), QPointF(14, 3.5));
        p.drawRect(QRectF(6.5, 1.5, 3, 2));
        for (double x : {6.0, 8.0, 10.0})
            p.drawLine(QPointF(x, 6.5), QPointF(x, 12.5));
        return image;
    }
    FolderTab(p, 3.5);
    if (icon == Icon::FolderOpen) {
        OpenFolderBody(p, 3.5, 12);
    } else {
        p.setBrush(QColor(0xF4, 0xC8, 0x4C));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
    }
    return image;
}

// Shown for a project whose picture is still being read.
QImage DrawReading()
{
    QImage image(48, 36, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&image);
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.drawRect(0, 0, 47, 35);
    p.setBrush(QColor(0xB0, 0xB0, 0xB0));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(16 + 8 * i, 18), 2.5, 2.5);
    return image;
}

// A picture that cannot be read: a grey frame with a torn page and a red cross, so that it is not taken
// for a thumbnail still loading.
QImage DrawDamaged()
{
    QImage image(48, 36, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.drawRect(QRectF(0.5, 0.5, 47, 35));
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.setBrush(Qt::white);
    const QPointF page[] = {{14, 6}, {30, 6}, {34, 10}, {34, 18}, {29, 21}, {33, 25}, {34, 30}, {14, 30}};
    p.drawPolygon(page, int(std::size(page)));
    p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 13), QPointF(29, 23));
    p.drawLine(QPointF(29, 13), QPointF(19, 23));
    return image;
}

const QColor kInk(0x2E, 0x3A, 0x4E);
const QColor kBlue(0x2F, 0x6F, 0xC8);
const QColor kGreen(0x3C, 0x9A, 0x4A);
const QColor kRed(0xC8, 0x3A, 0x32);
const QColor kPaper(0xFA, 0xFA, 0xF4);

void Sheet(QPainter& p, QRectF r)
{
    QPainterPath sheet;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - 3, r.top());
    sheet.lineTo(r.right(), r.top() + 3);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(sheet);
}

void ArrowHead(QPainter& p, QPointF tip, qreal angle, QColor colour)
{
    QLineF a(tip, tip + QPointF(4, 0)), b = a;
    a.setAngle(angle + 180 - 40);
    b.setAngle(angle + 180 + 40);
    QPolygonF head;
    head << tip << a.p2() << b.p2();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
}

// 16 x 16 button icons of the open dialog and the wizard, by resource number.
const std::pair<const char*, std::function<void(QPainter&)>> kButtonIcons[] = {
    {"136", // 閉じる: a door left open with an arrow out
     [](QPainter& p) {
         p.setPen(QPen(kInk, 1));
         p.setBrush(QColor(0xCF, 0xE6, 0xFF));
         p.drawRect(QRectF(2.5, 1.5, 8, 13));
         QPolygonF door;
         door << QPointF(2.5, 1.5) << QPointF(7.5, 3.5) << QPointF(7.5, 15.5) << QPointF(2.5, 14.5);
         p.setBrush(QColor(0x8A, 0x6A, 0x1E));
         p.drawPolygon(door);
         p.setPen(QPen(kRed, 2, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(9, 8), QPointF(13, 8));
         ArrowHead(p, QPointF(15.5, 8), 0, kRed);
     }},
    {"137", // 新規: a new sheet with a star
     [](QPainter& p) {
         Sheet(p, QRectF(2.5, 1.5, 10, 13));
         p.setPen(QPen(kBlue, 1));
         for (int i = 0; i < 3; ++i)
             p.drawLine(QPointF(4.5, 6.5 + 2.5 * i), QPointF(10.5, 6.5 + 2.5 * i));
         QPolygonF star;
         for (int i = 0; i < 10; ++i) {
             const qreal radius = i % 2 ? 1.6 : 3.6;
             const qreal angle = M_PI / 2 + i * M_PI / 5;
             star << QPointF(12 + radius * std::cos(angle), 4 - radius * std::sin(angle));
         }
         p.setPen(QPen(QColor(0xB0, 0x80, 0x10), 0.8));
         p.setBrush(QColor(0xFF, 0xD0, 0x30));
         p.drawPolygon(star);
     }},
    {"139", // 開く: an open folder with a sheet coming out
     [](QPainter& p) {
         Sheet(p, QRectF(5.5, 1.5, 8, 8));
         FolderTab(p, 4.5);
         OpenFolderBody(p, 4.5, 11);
     }},
    {"140", // 削除: a sheet crossed out in red
     [](QPainter& p) {
         Sheet(p, QRectF(1.5, 1.5, 10, 13));
         p.setPen(QPen(kRed, 2.2, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(7, 7), QPointF(14, 14));
         p.drawLine(QPointF(14, 7), QPointF(7, 14));
     }},
    {"143", // 設定: a gear
     [](QPainter& p) {
         QPainterPath gear;
         const QPointF c(8, 8);
         for (int i = 0; i < 32; ++i) {
             const qreal radius = (i / 2) % 2 ? 5.4 : 7.4;
             const qreal angle = i * M_PI / 16 + M_PI / 32;
             const QPointF pt(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
             if (i == 0)
                 gear.moveTo(pt);
             else
                 gear.lineTo(pt);
         }
         gear.closeSubpath();
         gear.addEllipse(c, 2.3, 2.3);
         gear.setFillRule(Qt::OddEvenFill);
         p.setPen(QPen(kInk, 1));
         p.setBrush(QColor(0x9A, 0xA8, 0xB8));
         p.drawPath(gear);
     }},
    {"2002", // バックアップ: a storage box with an arrow going in
     [](QPainter& p) {
         p.setPen(QPen(kInk, 1));
         p.setBrush(QColor(0xC8, 0xD2, 0xDC));
         p.drawRect(QRectF(1.5, 8.5, 13, 6));
         p.setBrush(kGreen);
         p.setPen(Qt::NoPen);
         p.drawRect(QRectF(3, 11, 3, 1.5));
         p.setPen(QPen(kBlue, 2.2, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(8, 1.5), QPointF(8, 5));
         ArrowHead(p, QPointF(8, 8), 270, kBlue);
     }},
};

// The About box's picture: the suite's blue band, a camera and a stack of photos.
QImage DrawAboutPicture()
{
    QImage image(240, 100, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, 100);
    band.setColorAt(0, QColor(0xEE, 0xF9, 0xFF));
    band.setColorAt(1, QColor(0x98, 0xD7, 0xFF));
    p.fillRect(image.rect(), band);
    // Photos fanned out behind the camera.
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(150, 52);
        p.rotate(-12 + 12 * i);
        const QRectF photo(-30, -22, 60, 44);
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(photo);
        const QRectF sky = photo.adjusted(4, 4, -4, -4);
        p.setBrush(QColor(0xCF, 0xE6, 0xFF));
        p.drawRect(sky);
        QPainterPath hill;
        hill.moveTo(sky.left(), sky.bottom());
        hill.lineTo(sky.left() + sky.width() * 0.4, sky.top() + sky.height() * 0.45);
        hill.lineTo(sky.left() + sky.width() * 0.65, sky.top() + sky.height() * 0.7);
        hill.lineTo(sky.right(), sky.top() + sky.height() * 0.35);
        hill.lineTo(sky.right(), sky.bottom());
        p.setBrush(kGreen);
        p.drawPath(hill);
        p.restore();
    }
    // The camera.
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(0x4A, 0x58, 0x6E));
    p.drawRoundedRect(QRectF(28, 32, 78, 50), 6, 6);
    p.drawRect(QRectF(44, 24, 22, 10));
    p.setBrush(QColor(0x22, 0x2A, 0x36));
    p.drawEllipse(QPointF(67, 57), 18, 18);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(67, 57), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(QPointF(63, 53), 3.5, 3.5);
    p.setBrush(QColor(0xFF, 0xD0, 0x30));
    p.drawRect(QRectF(92, 38, 8, 5));
    return image;
}

// 参考図: a ruled sheet (the reference-drawing button of the main window, the drawing tab of the photo
// information dialog).
QImage DrawReferenceSheet()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    RuledSheet(p, QRectF(5, 3, 22, 26));
    return image;
}

// The canvas's turn cursor: a circular arrow, black with a white rim, its hot spot in the middle.
QImage DrawTurnCursor()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(6, 6, 20, 20);
    const int start = 120 * 16, span = 270 * 16;
    QPainterPath arrow;
    // The head at the arc's end (300 degrees, counter-clockwise), pointing along the turn.
    const double end = qDegreesToRadians(120.0 + 270.0);
    const QPointF tip(16 + 10 * std::cos(end), 16 - 10 * std::sin(end));
    const QPointF along(-std::sin(end), -std::cos(end)); // direction of travel on screen
    const QPointF out(std::cos(end), -std::sin(end));
    arrow.moveTo(tip + along * 6);
    arrow.lineTo(tip + out * 5);
    arrow.lineTo(tip - out * 5);
    arrow.closeSubpath();
    for (const auto& [colour, width] :
         {std::pair{QColor(Qt::white), 5.0}, std::pair{QColor(Qt::black), 2.0}}) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(ring, start, span);
        p.setPen(QPen(colour, width - 2.0, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        p.setBrush(colour);
        p.drawPath(arrow);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(16, 16), 1.5, 1.5);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: icongen <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = DrawIcon(Icon::Folder).save(out.filePath(QStringLiteral("IDI_LIBRARY.png")));
    ok = DrawIcon(Icon::FolderOpen).save(out.filePath(QStringLiteral("IDI_LIBOPEN.png"))) && ok;
    ok = DrawIcon(Icon::RecycleBin).save(out.filePath(QStringLiteral("IDI_16TRUSH.png"))) && ok;
    ok = DrawReading().save(out.filePath(QStringLiteral("IDB_READING.png"))) && ok;
    // The wizard's business-class tree: closed and open folders.
    ok = DrawIcon(Icon::Folder).save(out.filePath(QStringLiteral("2004.png"))) && ok;
    ok = DrawIcon(Icon::FolderOpen).save(out.filePath(QStringLiteral("2003.png"))) && ok;
    for (const auto& [name, draw] : kButtonIcons) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        painter.end();
        ok = image.save(out.filePath(QString::fromLatin1(name) + QStringLiteral(".png"))) && ok;
    }
    ok = DrawAboutPicture().save(out.filePath(QStringLiteral("362.png"))) && ok;
    ok = DrawDamaged().save(out.filePath(QStringLiteral("IDB_DAMAGED.png"))) && ok;
    ok = DrawTurnCursor().save(out.filePath(QStringLiteral("IDC_CURROT.png"))) && ok;
    ok = DrawReferenceSheet().save(out.filePath(QStringLiteral("348.png"))) && ok;
    return ok ? 0 : 1;
}
