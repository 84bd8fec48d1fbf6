#pragma once

#include <cstddef>

// Blocks of at least this many bytes are mapped afresh from the system whenever they are allocated: 3.75 MiB, what
// the allocator is asked for by the smallest buffer a video encoder wants on huge pages (1.75 MiB, 2 MiB aligned).
inline constexpr std::size_t freshLargeBlockBytes = std::size_t(15) << 18;

// Makes the C library map every block of `freshLargeBlockBytes` or more afresh for the rest of the process, instead
// of serving it from memory freed before (as it does on its own once such blocks were freed). Returns whether the
// allocator took it (not where the C library has no such setting or a sanitizer's allocator holds the memory).
bool mapLargeBlocksFresh();
