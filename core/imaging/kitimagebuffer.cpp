#include "kitimagebuffer.h"

#include "imaging.h"

#include <cstdlib>
#include <limits>
#include <mutex>
#include <sys/mman.h>
#include <vector>

namespace {

constexpr qsizetype kHugePage = qsizetype(2) << 20;
// Below this a picture keeps Qt's own allocation.
constexpr qsizetype kLargeBytes = qsizetype(8) << 20;
// Freed buffers kept while a KitKeepPictureBuffers lives: a dialog going from photo to photo holds the
// full-size picture and its corrected copy.
constexpr size_t kKeptBuffers = 2;

struct Buffer
{
    void* data = nullptr;
    qsizetype bytes = 0;
};

struct KeptBuffers
{
    std::mutex mutex;
    int keepers = 0;
    std::vector<Buffer> free; // oldest first
};

KeptBuffers& kept()
{
    static KeptBuffers buffers;
    return buffers;
}

// A kept buffer of at least bytes and not wastefully larger; null when there is none.
Buffer takeKept(qsizetype bytes)
{
    KeptBuffers& k = kept();
    const std::lock_guard lock(k.mutex);
    for (auto it = k.free.rbegin(); it != k.free.rend(); ++it) {
        if (it->bytes >= bytes && it->bytes - bytes <= bytes / 2) {
            const Buffer found = *it;
            k.free.erase(std::next(it).base());
            return found;
        }
    }
    return Buffer();
}

void releaseBuffer(void* info)
{
    auto* buffer = static_cast<Buffer*>(info);
    KeptBuffers& k = kept();
    {
        const std::lock_guard lock(k.mutex);
        if (k.keepers > 0) {
            if (k.free.size() >= kKeptBuffers) {
                std::free(k.free.front().data);
                k.free.erase(k.free.begin());
            }
            k.free.push_back(*buffer);
            buffer->data = nullptr;
        }
    }
    std::free(buffer->data);
    delete buffer;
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
    auto* buffer = new Buffer(takeKept(bytes));
    if (!buffer->data) {
        buffer->bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        buffer->data = std::aligned_alloc(size_t(kHugePage), size_t(buffer->bytes));
        if (!buffer->data) {
            delete buffer;
            return QImage();
        }
        // Advice only: without huge pages nothing changes.
        madvise(buffer->data, size_t(buffer->bytes), MADV_HUGEPAGE);
    }
    QImage image(static_cast<uchar*>(buffer->data), size.width(), size.height(), bytesPerLine, format,
                 releaseBuffer, buffer);
    if (image.isNull()) {
        std::free(buffer->data);
        delete buffer;
    }
    return image;
}

KitKeepPictureBuffers::KitKeepPictureBuffers()
{
    KeptBuffers& k = kept();
    const std::lock_guard lock(k.mutex);
    ++k.keepers;
}

KitKeepPictureBuffers::~KitKeepPictureBuffers()
{
    std::vector<Buffer> dropped;
    {
        KeptBuffers& k = kept();
        const std::lock_guard lock(k.mutex);
        if (--k.keepers == 0)
            dropped.swap(k.free);
    }
    for (const Buffer& buffer : dropped)
        std::free(buffer.data);
}
