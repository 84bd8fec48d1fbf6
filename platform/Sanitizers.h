#pragma once

// Which sanitizer the code is built with: GCC says so by macros, clang only through __has_feature.
#if defined(__SANITIZE_THREAD__)
#define QUORLANE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORLANE_THREAD_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QUORLANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORLANE_ADDRESS_SANITIZER 1
#endif
#endif
