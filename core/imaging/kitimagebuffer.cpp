#include "kitimagebuffer.h"

#include <cstdlib>
#include <limits>
#include <sys/mman.h>

namespace {

constexpr qsizetype kHugePage = qsizetype(2) << 20;
// Below this a picture keeps Qt's own allocation.
constexpr qsizetype kLargeBytes = qsizetype(8) << 20;

void freeBuffer(void* buffer)
{
    std::free(buffer);
}

} // namespace

QImage KitNewImage(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows padded to 32 bits, as QImage lays them out itself.
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
    if (depth <= 0 || bytesPerLine > std::numeric_limits<int>::max() ||
        bytesPerLine > std::numeric_limits<qsizetype>::max() / size.height())
        return QImage();
    const qsizetype bytes = bytesPerLine * size.height();
    if (bytes < kLargeBytes || format == QImage::Format_Indexed8 || depth < 8)
        return QImage(size, format);
    const qsizetype rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* buffer = std::aligned_alloc(size_t(kHugePage), size_t(rounded));
    if (!buffer)
        return QImage();
    madvise(buffer, size_t(rounded), MADV_HUGEPAGE); // advice only: without huge pages nothing changes
    QImage image(static_cast<uchar*>(buffer), size.width(), size.height(), bytesPerLine, format, freeBuffer,
                 buffer);
    if (image.isNull())
        std::free(buffer);
    return image;
}
