/*
 * Measures, loads, scales, stores and paints pictures for the thumbnail list. Where the
 * definitions below are used, QImage does the work: KitGetFileInfo reads the dimensions,
 * KitLoadFileScaled decodes into a KitBitmap, KitBitmapList stores the results and KitPaintBitmap
 * draws them. The int results of the free functions are KitError codes, which must be compared
 * with Success, as the negative codes also count as true in a condition.
 */
#pragma once
// The imaging calls of the thumbnail list. Until the imaging layer is in the tree a minimal
// stand-in with the same names keeps the list building; it goes away by itself when the layer lands.

#if __has_include("imaging/imaging.h")
#include "imagehelpers.h"
#include "imaging/imaging.h"
#else

#include "wintypes.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QString>
#include <vector>

namespace KitError {
constexpr int Success = 1;
constexpr int General = 0;
constexpr int FileFormat = -9;
constexpr int InvalidSize = -11;
} // namespace KitError

namespace KitFormat {
constexpr int Compressed = 5;
}
namespace KitInfoFlag {
constexpr unsigned Transparency = 0x800;
}
namespace KitResize {
constexpr unsigned Fast = 0;
constexpr unsigned Quality = 4;
} // namespace KitResize

// KitGetFileInfo sets only width, height and flags; the other fields keep the values given here.
struct KitFileInfo
{
    int format = -1;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    qint64 fileSize = 0;
    unsigned flags = 0;
};

// QImage shares its pixels between copies until one is changed, so copying a bitmap into or out of
// a KitBitmapList costs little.
class KitBitmap
{
public:
    KitBitmap() = default;
    explicit KitBitmap(QImage image) : m_image(std::move(image)) {}
    bool IsNull() const { return m_image.isNull(); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    bool HasTransparency() const { return m_image.hasAlphaChannel(); }
    const QImage& Image() const { return m_image; }
    QImage& Image() { return m_image; }

private:
    QImage m_image;
};

inline int KitGetFileInfo(const QString& path, KitFileInfo* info)
{
    QImageReader reader(path);
    // The size comes from the header where the format allows it, without decoding the picture.
    const QSize size = reader.size();
    if (!size.isValid())
        return KitError::FileFormat;
    info->width = size.width();
    info->height = size.height();
    const QImage::Format f = reader.imageFormat();
    // Indexed pictures count as transparent because their palette can hold alpha. JPEG is excluded
    // by its format name, whatever pixel format is reported.
    const bool alpha = f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied ||
                       f == QImage::Format_RGBA8888 || f == QImage::Format_Indexed8;
    info->flags = alpha && !reader.format().startsWith("jp") ? KitInfoFlag::Transparency : 0u;
    return KitError::Success;
}

// Both sides are applied as given without keeping proportions, so the caller has to work out a
// fitting size first: a 4000 x 3000 picture needs 200 x 150, not 200 x 200.
inline int KitLoadFileScaled(const QString& path, KitBitmap* out, int width, int height,
                             KitFileInfo* info = nullptr)
{
    if (width <= 0 || height <= 0)
        return KitError::InvalidSize;
    QImageReader reader(path);
    // Set before read(), so that a decoder able to scale, such as the JPEG one, can produce fewer
    // pixels.
    reader.setScaledSize(QSize(width, height));
    QImage img = reader.read();
    if (img.isNull())
        return KitError::FileFormat;
    if (img.size() != QSize(width, height))
        img = img.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    *out = KitBitmap(std::move(img));
    return KitError::Success;
}

inline int KitLoadMemory(const QByteArray& bytes, KitBitmap* out, int = 0, KitFileInfo* = nullptr)
{
    QImage img = QImage::fromData(bytes);
    if (img.isNull())
        return KitError::FileFormat;
    *out = KitBitmap(std::move(img));
    return KitError::Success;
}

inline int KitResizeBitmap(KitBitmap* bitmap, int width, int height, unsigned flags = KitResize::Fast)
{
    bitmap->Image() = bitmap->Image().scaled(width, height, Qt::IgnoreAspectRatio,
                                             flags ? Qt::SmoothTransformation : Qt::FastTransformation);
    return KitError::Success;
}

inline int KitCopyBitmap(KitBitmap* dest, const KitBitmap& source)
{
    *dest = source;
    return KitError::Success;
}

inline int KitPaintBitmap(QPainter* painter, const KitBitmap& bitmap, const QRect& source, const QRect& dest,
                          const QRect& = QRect())
{
    painter->drawImage(dest, bitmap.Image(), source);
    return KitError::Success;
}

// Judges by the text after the last dot and does not open the file: a.b.JPG is accepted,
// photo.jpg.bak is not.
inline BOOL IsSupportedImageFile(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    const QString ext = fileName.mid(dot + 1).toLower();
    static const QStringList exts = {"jpg", "jpeg", "jpe", "png", "bmp", "gif", "tif", "tiff"};
    return exts.contains(ext) ? 1 : 0;
}

inline BOOL LoadBitmapResource(KitBitmap* out, const QString& resourceName)
{
    QImage img(resourceName);
    if (img.isNull())
        return 0;
    *out = KitBitmap(std::move(img));
    return 1;
}

class KitBitmapList
{
public:
    int Count() const { return int(m_items.size()); }
    // An index out of range appends, and the index really used is returned: with three items,
    // Insert(-1, b) stores at 3.
    int Insert(int index, const KitBitmap& bitmap)
    {
        if (index < 0 || index > Count())
            index = Count();
        m_items.insert(m_items.begin() + index, bitmap);
        return index;
    }
    int Get(int index, KitBitmap* out) const
    {
        if (index < 0 || index >= Count())
            return KitError::General;
        *out = m_items[size_t(index)];
        return KitError::Success;
    }
    int Set(int index, const KitBitmap& bitmap)
    {
        if (index < 0 || index >= Count())
            return KitError::General;
        m_items[size_t(index)] = bitmap;
        return KitError::Success;
    }
    int Delete(int index, int count)
    {
        if (index < 0 || index >= Count())
            return KitError::General;
        // A negative count removes up to the end and a larger one is cut there: with five items,
        // Delete(3, -1) and Delete(3, 10) both remove items 3 and 4.
        const int last = count < 0 ? Count() : qMin(Count(), index + count);
        m_items.erase(m_items.begin() + index, m_items.begin() + last);
        return KitError::Success;
    }
    void Clear() { m_items.clear(); }

private:
    std::vector<KitBitmap> m_items;
};

#endif
