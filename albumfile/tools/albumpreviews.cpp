// Build-time tool: copies the layout templates into the program folder's "Album/Layout/", draws each one's
// "layout%d.png" preview, and draws the "Album/Sample/sample%d.jpg" pictures the settings dialog puts into
// the frames of its preview. Everything is drawn: no photographs of anyone.
//
//   albumpreviews <template folder> <program folder's Album folder>

#include "albumlayout.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// The template's corner coordinates are drawn unscaled onto a page of this size; only the finished
// picture is resized.
constexpr int kPageWidth = 580;
constexpr int kPageHeight = 842;
// The number also drives the colours in drawSample. They stay within QColor's 0 to 255 for numbers
// up to 20; at 21 the sky's red, 90 + n * 8, would reach 258.
constexpr int kSampleCount = 8;

// A COLORREF keeps red in the lowest byte: 0xC4C8CD becomes red CD, green C8, blue C4. The top
// byte is ignored.
QColor fromColorRef(quint32 c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QPolygon polygon(const std::array<QPoint, 4>& corners)
{
    return QPolygon({corners[0], corners[1], corners[2], corners[3]});
}

void drawPhotoFrame(QPainter& p, const QRect& r)
{
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 2));
    p.setBrush(QColor(0xDF, 0xDF, 0xDF));
    p.drawRect(r);
    // A small mountain-and-sun mark: "a photo goes here".
    const int s = qMin(r.width(), r.height()) / 3;
    // The mark is 2 * s wide with s a third of the shorter side, so it stays inside both narrow
    // and flat frames. A 300 by 200 frame gives s = 66 and a mark 132 wide.
    const QPoint c = r.center();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xA8, 0xA8, 0xA8));
    p.drawPolygon(QPolygon({QPoint(c.x() - s, c.y() + s / 2), QPoint(c.x() - s / 4, c.y() - s / 2),
                            QPoint(c.x() + s / 4, c.y() + s / 6), QPoint(c.x() + s / 2, c.y() - s / 6),
                            QPoint(c.x() + s, c.y() + s / 2)}));
    p.drawEllipse(QPoint(c.x() + s / 2, c.y() - s / 2), s / 6, s / 6);
}

void drawDrawingFrame(QPainter& p, const QRect& r)
{
    p.setPen(QPen(QColor(0x80, 0x84, 0x8A), 2));
    p.setBrush(QColor(0xCD, 0xC8, 0xC4)); // 0xC4C8CD as COLORREF
    p.drawRect(r);
    p.setPen(QPen(QColor(0x9A, 0x9E, 0xA4), 2));
    // Hatches at 45 degrees without a clip region. Each line would run from (x, top) to (x +
    // height, bottom); a part left of the frame moves the start down, a part right of it moves the
    // end up. Starting one height to the left fills the lower left corner. In a 100-high frame at
    // 0,0, x = -76 gives (0,76) to (24,99).
    for (int x = r.left() - r.height(); x < r.right(); x += 24)
        p.drawLine(QPoint(qMax(x, r.left()), r.top() + qMax(0, r.left() - x)),
                   QPoint(qMin(x + r.height(), r.right()), r.bottom() - qMax(0, x + r.height() - r.right())));
}

void drawTextFrame(QPainter& p, const AlbumTextItem& t)
{
    // Only the upright box around the corners is used, so a rotated text item is drawn unrotated.
    const QRect r = polygon(t.corners).boundingRect();
    p.setPen(QPen(fromColorRef(t.frameColor), 2));
    p.setBrush(fromColorRef(t.backColor));
    p.drawRoundedRect(r, t.round, t.round);
    // Grey bars stand for lines of text.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB0, 0xB0, 0xB0));
    // The minimum of 18 keeps the loop moving when the font size is 0, and leaves a gap between
    // the 6-pixel bars.
    const int step = qMax(18, t.fontSize * 2);
    for (int y = r.top() + 12; y + 8 < r.bottom() - 6; y += step) {
        // Bars whose y / step leaves 2 when divided by 3 are shortened to two thirds. A full bar
        // leaves 12 pixels on both sides, which turns negative in a frame narrower than 24; hence
        // the qMax when drawing.
        const int width = (y / step) % 3 == 2 ? r.width() * 2 / 3 : r.width() - 24;
        p.drawRect(r.left() + 12, y, qMax(0, width), 6);
    }
}

QImage drawLayout(const AlbumPageItems& items)
{
    QImage page(kPageWidth, kPageHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < items.frames.size(); ++i) {
        const QRect r = polygon(items.frames[i].corners).boundingRect();
        if (r.height() <= 0)
            continue;
        // The frames list holds the photo frames first; those from index frameCount on are drawing
        // frames. Reordering the list would change how they look.
        if (i < items.frameCount)
            drawPhotoFrame(p, r);
        else
            drawDrawingFrame(p, r);
    }
    for (const AlbumTextItem& t : items.texts)
        drawTextFrame(p, t);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 3));
    p.setBrush(Qt::NoBrush);
    // The 3-pixel pen is centred on the outline, so the rectangle is inset to keep the border
    // inside the image. It is drawn last, over frames and texts that touch the edge.
    p.drawRect(page.rect().adjusted(1, 1, -2, -2));
    return page;
}

// A construction site in flat colours: sky, ground, a retaining wall, an excavator and a survey pole.
QImage drawSample(int n)
{
    // Seeded from the number alone, so each build draws the same pictures. The hills, wall,
    // excavator and pole draw from it in turn; an extra draw in between shifts everything after
    // it.
    QRandomGenerator random(quint32(n) * 7919u);
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(90 + n * 8, 150 + n * 5, 230));
    sky.setColorAt(1, QColor(200, 225, 245));
    p.fillRect(0, 0, 640, 300, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120 + n * 6, 170 - n * 4, 110)); // hills
    QPainterPath hills;
    hills.moveTo(0, 260);
    for (int x = 0; x <= 640; x += 80)
        hills.lineTo(x, 230 + int(random.bounded(50)));
    hills.lineTo(640, 300);
    hills.lineTo(0, 300);
    p.drawPath(hills);
    p.fillRect(0, 300, 640, 180, QColor(150 + n * 5, 120 + n * 3, 85)); // earth
    // Retaining wall of concrete blocks.
    const int wallX = 40 + int(random.bounded(120));
    // Rows are stacked upwards from y = 300, 28 apart. Odd rows shift by 26, half of the 52-pixel
    // pitch, so the joints are staggered.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col) {
            p.setBrush(QColor(170 + (row + col) % 3 * 12, 170 + (row + col) % 3 * 12, 165));
            p.drawRect(wallX + col * 52 + (row % 2) * 26, 300 - row * 28, 50, 26);
        }
    // Excavator.
    const int ex = 330 + int(random.bounded(120));
    p.setBrush(QColor(60, 60, 60));
    p.drawRoundedRect(ex, 380, 170, 34, 16, 16);
    p.setBrush(QColor(240, 190, 30));
    p.drawRect(ex + 20, 320, 120, 60);
    p.setBrush(QColor(170, 210, 230));
    p.drawRect(ex + 95, 328, 38, 30);
    p.setPen(QPen(QColor(240, 190, 30), 14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(ex + 30, 330, ex - 40, 260);
    p.drawLine(ex - 40, 260, ex - 80, 350);
    // The arm needed a thick yellow pen; unless it is switched off, the bucket, pole and board
    // would get 14-pixel outlines.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 80, 80));
    p.drawPolygon(
        QPolygon({QPoint(ex - 95, 345), QPoint(ex - 60, 345), QPoint(ex - 70, 380), QPoint(ex - 100, 372)}));
    // Survey pole in red and white bands.
    const int px = 560 - int(random.bounded(60));
    for (int band = 0; band < 8; ++band) {
        p.setBrush(band % 2 ? Qt::white : QColor(210, 40, 40));
        p.drawRect(px, 250 + band * 22, 10, 22);
    }
    // A blank site board on two legs.
    p.setBrush(QColor(40, 90, 60));
    p.drawRect(60, 360, 150, 90);
    p.setBrush(QColor(110, 80, 50));
    p.drawRect(80, 450, 8, 30);
    p.drawRect(182, 450, 8, 30);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: albumpreviews <template folder> <Album folder>\n");
        return 2;
    }
    // absolutePath drops a trailing slash, so adding one here works for arguments given with or
    // without it.
    const QString source = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    const QString album = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/');
    const QString layoutFolder = album + QStringLiteral("Layout/");
    const QString sampleFolder = album + QStringLiteral("Sample/");
    if (!QDir().mkpath(layoutFolder) || !QDir().mkpath(sampleFolder))
        return 1;

    // If nothing matches, the loop is skipped and the samples are still drawn.
    const QStringList files = QDir(source).entryList({QStringLiteral("layout*.ini")}, QDir::Files);
    for (const QString& name : files) {
        AlbumPageItems items;
        if (!ReadLayoutFile(source + name, &items)) {
            std::fprintf(stderr, "albumpreviews: %s is no usable template\n", qPrintable(name));
            return 1;
        }
        // QFile::copy refuses to replace an existing file, so without this a second run into the
        // same folder would fail.
        QFile::remove(layoutFolder + name);
        if (!QFile::copy(source + name, layoutFolder + name))
            return 1;
        const QString png =
            layoutFolder + QString(name).replace(QStringLiteral(".ini"), QStringLiteral(".png"));
        // Keeping the aspect ratio means the preview fits within the given size but may be smaller
        // in one direction.
        const QImage preview = drawLayout(items)
                                   .scaled(AlbumLayout::PreviewWidth, AlbumLayout::PreviewHeight,
                                           Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                   .convertToFormat(QImage::Format_RGB888);
        if (!preview.save(png, "PNG"))
            return 1;
    }
    // The names count from 1, so the files are sample1.jpg to sample8.jpg. Any picture that can't
    // be saved ends the tool with 1, while wrong arguments give 2.
    for (int n = 1; n <= kSampleCount; ++n)
        if (!drawSample(n).save(sampleFolder + QStringLiteral("sample%1.jpg").arg(n), "JPEG", 85))
            return 1;
    return 0;
}
