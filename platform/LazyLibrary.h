#pragma once

// Shared libraries bound at their first call instead of at start. A build step (cmake/LazyLibraries.cmake)
// writes, for each such library, one small function per exported function under the same name: it jumps through
// a slot that first leads to quorlane_lazy_bind, which saves the argument registers, opens the library, fills
// every slot from it and goes on to the real function. Later calls cost one indirect jump. The executable maps
// none of these libraries (nor what they bring in) until one of their functions is called.

#ifdef __cplusplus
extern "C" {
#endif

struct QuorlaneLazyLibrary {
    const char* file; // given to dlopen: the soname of the library the build was made against
    const char* package; // the Debian package that installs it, for the message when it is missing
    const char* const* names;
    const char* const* versions; // per name, the default version the build linked against, or null
    void** functions; // one slot per name, first the binder's entry
    unsigned count;
    void* handle; // set once its slots are filled, under the binder's lock
};

// Loads `library` once (from any thread) and returns the function at `index`; when the library or the function
// is missing, prints why and ends the process with status 127, as the dynamic linker does for a missing library.
void* quorlane_lazy_resolve(struct QuorlaneLazyLibrary* library, unsigned index);

#ifdef __cplusplus
}

// Whether `library` has been loaded (never loads it).
bool lazyLibraryLoaded(const QuorlaneLazyLibrary& library);
#endif
