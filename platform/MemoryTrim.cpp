#include "platform/MemoryTrim.h"

#include "platform/Sanitizers.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Under a sanitizer the sanitizer's allocator holds the memory, and glibc's own allocator is never set up: its
// trim would set it up from several threads at once, which crashed in glibc.
#if defined(QUORLANE_ADDRESS_SANITIZER) || defined(QUORLANE_THREAD_SANITIZER)
#define QUORLANE_SANITIZED_ALLOCATOR 1
#endif

void releaseFreeMemoryToSystem()
{
#if defined(__GLIBC__) && !defined(QUORLANE_SANITIZED_ALLOCATOR)
    malloc_trim(0);
#endif
}
