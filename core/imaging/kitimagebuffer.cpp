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
constexpr qsizetype kLargeBytes = qsizetype(4) << 20;
// Freed buffers kept while a KitKeepPictureBuffers lives: a dialog going from photo to photo holds the
// full-size picture and its corrected copy.
constexpr size_t kKeptBuffers = 2;

struct Buffer
{
    void* data = nullptr;
    qsizetype bytes = 0;
    bool mapped = false; // mapped while buffers were kept: unmapped when let go
};

void freeBuffer(const Buffer& buffer)
{
    if (buffer.mapped)
        munmap(buffer.data, size_t(buffer.bytes));
    else
        std::free(buffer.data);
}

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

int keepersNow()
{
    KeptBuffers& k = kept();
    const std::lock_guard lock(k.mutex);
    return k.keepers;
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
                freeBuffer(k.free.front());
                k.free.erase(k.free.begin());
            }
            k.free.push_back(*buffer);
            buffer->data = nullptr;
        }
    }
    if (buffer->data)
        freeBuffer(*buffer);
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
        // While buffers are kept, the memory is mapped of its own, so that it goes back to the system once
        // no keeper wants it: from the heap, the C library would hold it free for good in the heap of the
        // thread that decoded it (a viewer's loader).
        if (keepersNow() > 0) {
            void* mapped = mmap(nullptr, size_t(buffer->bytes), PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            buffer->data = mapped == MAP_FAILED ? nullptr : mapped;
            buffer->mapped = buffer->data != nullptr;
        } else {
            buffer->data = std::aligned_alloc(size_t(kHugePage), size_t(buffer->bytes));
        }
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
        freeBuffer(*buffer);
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
        freeBuffer(buffer);
}
