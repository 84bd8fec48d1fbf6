#include "platform/FreshLargeBlocks.h"

#include "platform/SanitizedAllocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// An encoder's large buffers are on huge pages only where the kernel maps them afresh after the encoder asked for
// them: memory touched before stays on small pages. glibc raises the size it maps from the system to the largest
// mapped block freed, and keeps twice that free at the heap's end, so once a first encoder freed its buffers every
// later one in the process was served reused heap memory and ran 6-15 % slower. Fixed thresholds keep both from
// rising; smaller blocks (a 1080p picture of 4:2:0 planes) are still reused from the heap.
bool mapLargeBlocksFresh()
{
#if defined(__GLIBC__) && !defined(QUORLANE_SANITIZED_ALLOCATOR)
    static const bool taken = [] {
        const bool set = mallopt(M_MMAP_THRESHOLD, int(freshLargeBlockBytes)) == 1
            && mallopt(M_TRIM_THRESHOLD, int(freshLargeBlockBytes)) == 1;
        // What the heap's end kept free until now goes back too.
        malloc_trim(0);
        return set;
    }();
    return taken;
#else
    return false;
#endif
}
