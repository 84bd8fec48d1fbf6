#include "platform/MemoryTrim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void releaseFreeMemoryToSystem()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
