#include "platform/MemoryTrim.h"

#include "platform/SanitizedAllocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void releaseFreeMemoryToSystem()
{
#if defined(__GLIBC__) && !defined(QUORLANE_SANITIZED_ALLOCATOR)
    malloc_trim(0);
#endif
}
