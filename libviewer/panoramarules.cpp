/*
 * Plain functions without shared state, from which the pages take their sizes, pixels and names.
 * TileLayout sets the size photos are joined and shown at, JoinedPhotoWidth widens the join size
 * once tiles overlap, and CrossFade blends the pixels of such an overlap. FitPercent and
 * StepForPercent give a freely fitted zoom a place among the steps of SizeZoomPercent. SavePath
 * leans on SaveFormat, so the path it returns has a known format.
 */
#include "panoramarules.h"

#include "drawhelpers.h"
#include "imagehelpers.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace PanoramaRules {

Layout TileLayout(int n, int w, int h)
{
    Layout l;
    int pw = w, ph = h;
    // Five photos 640 wide would make 3200, so each is cut to 2400 / 5 = 480, and a height of 480
    // becomes 360.
    if (n > 0 && unsigned(n) * unsigned(w) > unsigned(kMaxJoinedWidth)) {
        pw = kMaxJoinedWidth / n;
        ph = w > 0 ? int(std::lround(double(h) * pw / w)) : h;
    }
    l.photo = QSize(pw, ph);
    int tw = kTileBoxWidth, th = kTileBoxHeight;
    FitSize(pw, ph, tw, th, false);
    l.tile = QSize(tw, th);
    return l;
}

int JoinedPhotoWidth(int photoWidth, int n, int tileWidth, int rightEdge)
{
    if (rightEdge <= 0 || rightEdge >= n * tileWidth)
        return photoWidth;
    // Three 300 wide tiles pushed to a right edge of 750 give 900 * 10000 / 750 = 12000, so a 480
    // wide photo is joined at 576.
    const qint64 ratio = std::llround(double(n) * tileWidth * 10000.0 / rightEdge);
    return int(std::llround(double(photoWidth) * ratio / 10000.0));
}

void CrossFade(QImage* t, const QRect& tRect, const QImage& l, const QRect& lRect)
{
    const QRect o = tRect & lRect;
    if (o.isEmpty() || t->isNull() || l.isNull())
        return;
    if (t->format() != QImage::Format_RGB32 && t->format() != QImage::Format_ARGB32)
        *t = t->convertToFormat(QImage::Format_RGB32);
    const QImage left = l.format() == QImage::Format_RGB32 ? l : l.convertToFormat(QImage::Format_RGB32);
    const int width = o.width();
    for (int y = o.top(); y <= o.bottom(); ++y) {
        const int ty = y - tRect.top(), ly = y - lRect.top();
        if (ty < 0 || ty >= t->height() || ly < 0 || ly >= left.height())
            continue;
        auto* trow = reinterpret_cast<QRgb*>(t->scanLine(ty));
        const auto* lrow = reinterpret_cast<const QRgb*>(left.constScanLine(ly));
        for (int u = 0; u < width; ++u) {
            const int tx = o.left() + u - tRect.left(), lx = o.left() + u - lRect.left();
            if (tx < 0 || tx >= t->width() || lx < 0 || lx >= left.width())
                continue;
            // The weight of t: 0 in the first column and 252 in the last one of a 64 wide overlap.
            const int w = std::clamp(u * 256 / width, 0, 255);
            const QRgb a = lrow[lx], b = trow[tx];
            trow[tx] =
                qRgb(qRed(a) + (qRed(b) - qRed(a)) * w / 256, qGreen(a) + (qGreen(b) - qGreen(a)) * w / 256,
                     qBlue(a) + (qBlue(b) - qBlue(a)) * w / 256);
        }
    }
}

int FitPercent(QSize picture, QSize view)
{
    if (picture.isEmpty())
        return 100;
    return std::min(view.width() * 100 / picture.width(), view.height() * 100 / picture.height());
}

int StepForPercent(int a)
{
    // The first bound above the percentage wins: 60 is below 63 and counts as -2, while 125 itself
    // already counts as 1.
    const struct
    {
        int below;
        int step;
    } bounds[] = {{15, -5}, {25, -4}, {40, -3}, {63, -2}, {88, -1},
                  {125, 0}, {175, 1}, {250, 2}, {400, 3}, {600, 4}};
    for (const auto& b : bounds)
        if (a < b.below)
            return b.step;
    return 5;
}

int SizeZoomPercent(int step)
{
    static const int percents[] = {10, 20, 30, 50, 75, 100, 150, 200, 300, 500, 700};
    return percents[std::clamp(step, -5, 5) + 5];
}

int SaveFormat(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("png"))
        return KitFormat::Png;
    if (ext == QLatin1String("bmp"))
        return KitFormat::Bmp;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe"))
        return KitFormat::Jfif;
    return KitFormat::Unknown;
}

QString SavePath(const QString& chosen)
{
    if (SaveFormat(chosen) != KitFormat::Unknown)
        return chosen;
    // An unknown extension stays in the name, so photo.gif becomes photo.gif.jpg.
    return chosen + QStringLiteral(".jpg");
}

} // namespace PanoramaRules
