#include "imaging.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// A page's pictures (a few megabytes each) stay below this and are served from the heap.
constexpr int kMapThresholdBytes = 32 * 1024 * 1024;
// Free heap kept for the next pictures before any is handed back to the system.
constexpr int kTrimThresholdBytes = 64 * 1024 * 1024;

} // namespace

void KitReusePictureMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
#endif
}
