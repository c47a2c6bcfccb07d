/*
 * Pure calculations for the viewer: they take sizes, steps and codes and return a value, with no
 * state kept between calls. A zoom step becomes a percentage through ZoomPercent, and the sizing
 * functions take that percentage. NeededSize gives the pixels a view needs, in the form
 * DecodeScale takes to pick a reduced decode.
 */
#include "viewerrules.h"

#include "imaging/imaging.h"

#include <algorithm>

namespace ViewerRules {

int ZoomPercent(int step)
{
    static const int percents[] = {5, 10, 20, 30, 50, 75, 100, 150, 200, 300, 500, 700, 1000};
    if (step < kMinZoomStep || step > kMaxZoomStep)
        return 100;
    // The table needs one entry for each step from kMinZoomStep to kMaxZoomStep: step -6 reads
    // entry 0 (5%), step 0 entry 6 (100%).
    return percents[step - kMinZoomStep];
}

ButtonStates EnabledButtons(int current, int count, int zoomStep)
{
    ButtonStates s;
    s.previous = current > 0;
    // current counts from 0, so with no pictures, current 0 and count 0, both directions stay off.
    s.next = current + 1 < count;
    s.zoomOut = zoomStep >= kMinZoomStep + 1;
    s.zoomIn = zoomStep < kMaxZoomStep;
    return s;
}

QString LoadFailureReason(int code)
{
    switch (code) {
    case -146:
        return QStringLiteral("GIF,TIFF(LZW)形式は対応していません。");
    case KitError::FileNotFound:
        return QStringLiteral("指定の写真が存在しません。");
    case KitError::FileFormat:
    case KitError::NotSupported: // the imaging layer's own "recognised but not readable"
        return QStringLiteral("写真ではない、又は対応していないファイル形式です。");
    default:
        return QStringLiteral("読み込みエラー。");
    }
}

int DecodeScale(QSize full, QSize needed)
{
    // Largest reduction first: 4000 x 3000 with 1000 x 700 needed fails at 8 (500 x 375) and
    // returns 4 (1000 x 750).
    for (int scale : {8, 4, 2}) {
        const int w = (full.width() + scale - 1) / scale;
        const int h = (full.height() + scale - 1) / scale;
        if (w >= needed.width() && h >= needed.height())
            return scale;
    }
    return 1;
}

QSize NeededSize(QSize full, QSize displayArea, bool fit, int zoomPercent)
{
    if (full.isEmpty())
        return full;
    if (fit) {
        QSize s = full;
        s.scale(displayArea, Qt::KeepAspectRatio);
        return s.boundedTo(full);
    }
    // The product is taken in 64 bits because width times percentage can overflow an int.
    const QSize zoomed(int(qint64(full.width()) * zoomPercent / 100),
                       int(qint64(full.height()) * zoomPercent / 100));
    return zoomed.boundedTo(full);
}

QRect ImageRect(QSize picture, int zoomPercent, const QRect& area, int scrollBarWidth, int scrollBarHeight)
{
    int w = int(qint64(zoomPercent) * picture.width() / 100);
    int h = int(qint64(zoomPercent) * picture.height() / 100);
    // A scroll bar along one side takes room from the other: 1000 x 500 in an 800 x 600 area with
    // 17-pixel bars becomes 800 x 517.
    if (w > area.width()) {
        w = area.width();
        h += scrollBarHeight;
    }
    if (h > area.height()) {
        h = area.height();
        w += scrollBarWidth;
        if (w > area.width())
            h = area.height() + scrollBarHeight;
    }
    // Truncation can give 0 at small zooms, as for 15 pixels at 5%; the extra pixel keeps the
    // picture visible.
    if (zoomPercent < 10) {
        ++w;
        ++h;
    }
    w = std::min(w, area.width());
    h = std::min(h, area.height());
    return QRect(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
}

QRect WindowRect(QSize picture, int zoomPercent, QSize windowSize, QSize areaSize, const QRect& screen,
                 const QRect& parent)
{
    int w = windowSize.width() - areaSize.width() + int(qint64(zoomPercent) * picture.width() / 100);
    int h = windowSize.height() - areaSize.height() + int(qint64(zoomPercent) * picture.height() / 100);
    // The screen limit comes last, so it wins over the minimum on a smaller screen.
    w = std::min(std::max(w, 400), screen.width());
    h = std::min(std::max(h, 200), screen.height());
    int x = parent.left() + (parent.width() - w) / 2;
    int y = parent.top() + (parent.height() - h) / 2;
    if (x + w > screen.left() + screen.width())
        x = screen.left() + screen.width() - w;
    if (y + h > screen.top() + screen.height())
        y = screen.top() + screen.height() - h;
    x = std::max(x, 0);
    y = std::max(y, 0);
    return QRect(x, y, w, h);
}

} // namespace ViewerRules
