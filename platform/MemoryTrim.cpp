#include "platform/MemoryTrim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Under a sanitizer the sanitizer's allocator holds the memory, and glibc's own allocator is never set up: its
// trim would set it up from several threads at once, which crashed in glibc.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORLANE_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUORLANE_SANITIZED_ALLOCATOR 1
#endif
#endif

void releaseFreeMemoryToSystem()
{
#if defined(__GLIBC__) && !defined(QUORLANE_SANITIZED_ALLOCATOR)
    malloc_trim(0);
#endif
}
