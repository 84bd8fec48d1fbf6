#pragma once

// Under a sanitizer the sanitizer's allocator holds the memory, and glibc's own allocator is never set up: calls that
// tune or trim it would set it up from several threads at once, which crashed in glibc. QUORLANE_SANITIZED_ALLOCATOR
// says so.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORLANE_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUORLANE_SANITIZED_ALLOCATOR 1
#endif
#endif
