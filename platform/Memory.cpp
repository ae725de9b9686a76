#include "platform/Memory.h"

#include <malloc.h>

#include "platform/Log.h"

namespace platform {

void keepHeap() {
  // Both are needed: the trim threshold keeps the top of the heap, the mmap
  // threshold keeps blocks up to 32 MiB (a full-screen buffer) in the heap.
  constexpr int kTrimThreshold = 1 << 30;
  constexpr int kMmapThreshold = 32 << 20;
  const bool set = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1 && mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer has its own allocator and ignores the settings.
  (void)set;
#else
  if (!set) logLine("platform: could not set the heap thresholds");
#endif
}

}  // namespace platform
