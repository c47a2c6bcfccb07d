// Draws the library tree's icons and the shelf's placeholder picture. Run it with the output folder as
// its argument; the PNG files it writes are committed beside it.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

enum class Icon
{
    Folder,
    FolderOpen,
    RecycleBin
};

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
    p.setPen(QPen(QColor(0x8A, 0x6A, 0x1E), 1));
    p.setBrush(QColor(0xE8, 0xB8, 0x3C));
    p.drawRect(QRectF(1.5, 3.5, 5, 2)); // tab
    if (icon == Icon::FolderOpen) {
        p.drawRect(QRectF(1.5, 4.5, 12, 9));
        QPainterPath flap;
        flap.moveTo(3.5, 7.5);
        flap.lineTo(15.5, 7.5);
        flap.lineTo(13.5, 13.5);
        flap.lineTo(1.5, 13.5);
        flap.closeSubpath();
        p.setBrush(QColor(0xF8, 0xD8, 0x70));
        p.drawPath(flap);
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
    ok = DrawDamaged().save(out.filePath(QStringLiteral("IDB_DAMAGED.png"))) && ok;
    return ok ? 0 : 1;
}
