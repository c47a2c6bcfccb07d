// Operations on bitmaps in memory: copy, resize, rotate, trim, paint, lists.

#include "imaging.h"

#include "colorref.h"
#include "kitimagebuffer.h"

#include <QColorSpace>
#include <QPainter>
#include <QTransform>
#include <atomic>

namespace {

// Flags shared by every paint call in the process. They are atomic, so they can change while
// another thread paints; a paint reads them once and keeps that choice to its end.
std::atomic<unsigned> g_displayMode{0};

// A quarter turn (90, 180 or 270 degrees clockwise) of pixels of type T, in square tiles so that reads and
// writes both stay within a few cache lines.
template <typename T, int Degrees> void turnPixels(const QImage& source, QImage* target)
{
    // One row of a quarter-turned target reads a whole source column, a different source row for
    // each pixel. The tile bounds that to 32 source rows before they are used again for the next
    // target row.
    constexpr int kTile = 32;
    const int w = source.width();
    const int h = source.height();
    const int tw = target->width();
    const int th = target->height();
    for (int ty = 0; ty < th; ty += kTile) {
        for (int tx = 0; tx < tw; tx += kTile) {
            for (int y = ty; y < std::min(ty + kTile, th); ++y) {
                T* out = reinterpret_cast<T*>(target->scanLine(y));
                for (int x = tx; x < std::min(tx + kTile, tw); ++x) {
                    int sx = 0, sy = 0;
                    // The loop walks the target and asks which source pixel lands there, so each
                    // target pixel is written exactly once. For 90 degrees and a 4 x 3 source (h =
                    // 3), target (2, 0) reads source (0, 0): the top left corner moves to the top
                    // right.
                    if constexpr (Degrees == 90) {
                        sx = y;
                        sy = h - 1 - x;
                    } else if constexpr (Degrees == 180) {
                        sx = w - 1 - x;
                        sy = h - 1 - y;
                    } else {
                        sx = w - 1 - y;
                        sy = x;
                    }
                    out[x] = reinterpret_cast<const T*>(source.constScanLine(sy))[sx];
                }
            }
        }
    }
}

// QImage::transformed's quarter turn, written into picture memory (reused or huge pages) instead of a
// fresh allocation; a null image for the layouts it does not handle.
QImage quarterTurned(const QImage& source, int degrees)
{
    const int depth = source.depth();
    // Only whole 32-bit pixels and plain grey bytes can be moved as units here. Mono packs several
    // pixels in a byte, and a colour table would have to be carried along, so those go back to the
    // caller, which uses QImage::transformed.
    if ((depth != 32 && source.format() != QImage::Format_Grayscale8) || source.colorCount() > 0) {
        return QImage();
    }
    QImage target = KitNewImage(degrees == 180 ? source.size() : source.size().transposed(), source.format());
    if (target.isNull()) {
        return target;
    }
    // The argument's value is unused; its type alone picks the pixel type, and the branches turn
    // the run-time angle into a template argument.
    const auto turn = [&]<typename T>(T) {
        if (degrees == 90) {
            turnPixels<T, 90>(source, &target);
        } else if (degrees == 180) {
            turnPixels<T, 180>(source, &target);
        } else {
            turnPixels<T, 270>(source, &target);
        }
    };
    if (depth == 32) {
        turn(quint32());
    } else {
        turn(uchar());
    }
    // KitNewImage is given only a size and a format, so everything else the picture carries has to
    // be copied by hand.
    target.setDotsPerMeterX(source.dotsPerMeterX());
    target.setDotsPerMeterY(source.dotsPerMeterY());
    target.setDevicePixelRatio(source.devicePixelRatio());
    target.setColorSpace(source.colorSpace());
    for (const QString& key : source.textKeys()) {
        target.setText(key, source.text(key));
    }
    return target;
}

// Back to 1 or 8 bits when the source had them; Qt's transformations give 32-bit results.
QImage sameDepthAs(QImage image, const QImage& source)
{
    switch (source.format()) {
    case QImage::Format_Grayscale8:
        return image.convertToFormat(QImage::Format_Grayscale8);
    case QImage::Format_Mono:
        return image.convertToFormat(QImage::Format_Mono);
    case QImage::Format_RGB32:
        return image.convertToFormat(QImage::Format_RGB32);
    // Formats without a case of their own, Format_Indexed8 for example, come back as 32-bit,
    // premultiplied when the result has alpha.
    default:
        return image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                       : image.convertToFormat(QImage::Format_RGB32);
    }
}

// Draft wins over the other two flags; with no flag set, painting is not smoothed.
bool smoothPaint()
{
    const unsigned mode = g_displayMode.load();
    return !(mode & KitDisplay::Draft) && (mode & (KitDisplay::Quality | KitDisplay::Resample));
}

// Shared by both public paint functions. An invalid source rectangle means the whole image, an
// invalid dest means the origin at the part's own size, and an invalid clip adds none. The clip
// narrows one the painter already has, and save and restore keep the caller's painter settings
// unchanged.
int paint(QPainter* painter, const QImage& image, const QRect& source, const QRect& dest, const QRect& clip)
{
    if (!painter) {
        return KitError::InvalidParameter;
    }
    if (image.isNull()) {
        return KitError::InvalidBitmap;
    }
    const QRect part = source.isValid() ? source : image.rect();
    painter->save();
    if (clip.isValid()) {
        painter->setClipRect(clip, Qt::IntersectClip);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smoothPaint());
    painter->drawImage(dest.isValid() ? dest : QRect(QPoint(0, 0), part.size()), image, part);
    painter->restore();
    return KitError::Success;
}

} // namespace

// A null source is refused before dest is touched, so dest keeps its old bitmap on failure.
int KitCopyBitmap(KitBitmap* dest, const KitBitmap& source)
{
    if (source.IsNull()) {
        return KitError::InvalidBitmap;
    }
    *dest = source;
    return KitError::Success;
}

void KitFreeBitmap(KitBitmap* bitmap)
{
    *bitmap = KitBitmap();
}

int KitBitmapFromImage(KitBitmap* out, const QImage& image)
{
    if (image.isNull()) {
        return KitError::InvalidBitmap;
    }
    // Bitmaps made here have one of two layouts, premultiplied ARGB or RGB32, whatever the
    // incoming format was. The result is checked before out is replaced.
    QImage copy = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                          : image.convertToFormat(QImage::Format_RGB32);
    if (copy.isNull()) {
        return KitError::NoMemory;
    }
    *out = KitBitmap(std::move(copy));
    return KitError::Success;
}

int KitResizeBitmap(KitBitmap* bitmap, int width, int height, unsigned flags)
{
    if (!bitmap || bitmap->IsNull()) {
        return KitError::InvalidBitmap;
    }
    if (width <= 0 || height <= 0) {
        return KitError::InvalidSize;
    }
    // Nothing is resampled when the size already fits, whatever the flags say.
    if (bitmap->Width() == width && bitmap->Height() == height) {
        return KitError::Success;
    }
    const Qt::TransformationMode mode =
        (flags & KitResize::Quality) ? Qt::SmoothTransformation : Qt::FastTransformation;
    QImage scaled = bitmap->Image().scaled(width, height, Qt::IgnoreAspectRatio, mode);
    if (scaled.isNull()) {
        return KitError::NoMemory;
    }
    // The old image is still read for its format here; the assignment happens only after the
    // conversion has returned.
    bitmap->Image() = sameDepthAs(std::move(scaled), bitmap->Image());
    return KitError::Success;
}

int KitRotateBitmap(KitBitmap* bitmap, int angle, unsigned flags, COLORREF fill)
{
    if (!bitmap || bitmap->IsNull()) {
        return KitError::InvalidBitmap;
    }
    // Angles are hundredths of a degree, brought into 0 to 35999. C++ keeps the sign in a
    // remainder, hence the correction below: -9000 stays -9000 and then becomes 27000, which is
    // 270 degrees clockwise.
    angle %= 36000;
    if (angle < 0) {
        angle += 36000;
    }
    if (angle == 0) {
        return KitError::Success;
    }
    const QImage& source = bitmap->Image();
    QImage rotated;
    // Exact quarter turns only move pixels, so nothing is interpolated and neither flags nor fill
    // matter.
    if (angle % 9000 == 0) {
        rotated = quarterTurned(source, angle / 100);
        if (rotated.isNull()) {
            rotated = source.transformed(QTransform().rotate(angle / 100));
        }
    } else {
        QTransform turn;
        turn.rotate(angle / 100.0);
        // With Resize the target is the box around the turned picture: 100 x 50 at 45 degrees
        // spans about 106.07 each way and gives 107 x 107. Without it the size stays and corners
        // that turn outside are cut off.
        const QSize size = (flags & KitRotate::Resize)
                               ? turn.mapRect(QRectF(source.rect())).toAlignedRect().size()
                               : source.size();
        const bool alpha = source.hasAlphaChannel();
        rotated = KitNewImage(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (rotated.isNull()) {
            return KitError::NoMemory;
        }
        rotated.fill(ColorFromRef(fill));
        QPainter painter(&rotated);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, flags & KitRotate::Resample);
        painter.setRenderHint(QPainter::Antialiasing, flags & KitRotate::Resample);
        // The painter applies these to a point in reverse order: the source's centre goes to the
        // origin, is turned there, and is then moved to the target's centre. Another order would
        // swing the picture about a corner.
        painter.translate(size.width() / 2.0, size.height() / 2.0);
        painter.rotate(angle / 100.0);
        painter.translate(-source.width() / 2.0, -source.height() / 2.0);
        painter.drawImage(0, 0, source);
    }
    if (rotated.isNull()) {
        return KitError::NoMemory;
    }
    // source refers to the bitmap's own image, so it must be read before the assignment replaces
    // it.
    bitmap->Image() = sameDepthAs(std::move(rotated), source);
    bitmap->SetExifTurned(true);
    return KitError::Success;
}

int KitTrimBitmap(KitBitmap* bitmap, const QRect& rect)
{
    if (!bitmap || bitmap->IsNull()) {
        return KitError::InvalidBitmap;
    }
    // QImage::copy would pad whatever lies outside the picture, so the rectangle is cut to it
    // first.
    const QRect part = rect.intersected(bitmap->Image().rect());
    if (part.isEmpty()) {
        return KitError::InvalidSize;
    }
    // Unlike a failed resize, a failed copy leaves the bitmap null, because the result is assigned
    // before it is checked.
    bitmap->Image() = bitmap->Image().copy(part);
    return bitmap->IsNull() ? KitError::NoMemory : KitError::Success;
}

unsigned KitSetDisplayMode(unsigned mask, unsigned value)
{
    // Only bits in mask change: old 5, mask 3 and value 2 give 6. When another thread gets in
    // between, the failed exchange reloads old, so the new value is worked out again from the
    // current flags. The flags from before the change are returned.
    unsigned old = g_displayMode.load();
    while (!g_displayMode.compare_exchange_weak(old, (old & ~mask) | (value & mask))) {
    }
    return old;
}

unsigned KitGetDisplayMode()
{
    return g_displayMode.load();
}

int KitPaintBitmap(QPainter* painter, const KitBitmap& bitmap, const QRect& source, const QRect& dest,
                   const QRect& clip)
{
    if (!bitmap.HasTransparency()) {
        return paint(painter, bitmap.Image(), source, dest, clip);
    }
    // The ordinary form paints every pixel, transparent or not.
    const QRect part = source.isValid() ? source : bitmap.Image().rect();
    // Cutting out the part first keeps the conversion to the pixels that are painted. The new
    // image starts at the part's corner, so its own rectangle becomes the source.
    const QImage opaque = bitmap.Image().copy(part).convertToFormat(QImage::Format_RGB32);
    return paint(painter, opaque, opaque.rect(), dest.isValid() ? dest : QRect(QPoint(0, 0), part.size()),
                 clip);
}

int KitPaintBitmapTransparent(QPainter* painter, const KitBitmap& bitmap, const QRect& source,
                              const QRect& dest, const QRect& clip)
{
    return paint(painter, bitmap.Image(), source, dest, clip);
}

// An index outside the list appends instead of failing, so callers need the returned index: with 3
// items, -1 inserts at 3.
int KitBitmapList::Insert(int index, const KitBitmap& bitmap)
{
    if (index < 0 || index > Count()) {
        index = Count();
    }
    m_items.insert(m_items.begin() + index, bitmap);
    return index;
}

int KitBitmapList::Get(int index, KitBitmap* out) const
{
    if (index < 0 || index >= Count()) {
        return KitError::InvalidParameter;
    }
    *out = m_items[size_t(index)];
    return KitError::Success;
}

int KitBitmapList::Set(int index, const KitBitmap& bitmap)
{
    if (index < 0 || index >= Count()) {
        return KitError::InvalidParameter;
    }
    m_items[size_t(index)] = bitmap;
    return KitError::Success;
}

int KitBitmapList::Delete(int index, int count)
{
    if (index < 0 || index >= Count() || count < 0) {
        return KitError::InvalidParameter;
    }
    // A count past the end is cut: with 5 items, index 3 and count 10, items 3 and 4 go. A count
    // of 0 succeeds and removes nothing.
    const int end = std::min(Count(), index + count);
    m_items.erase(m_items.begin() + index, m_items.begin() + end);
    return KitError::Success;
}
