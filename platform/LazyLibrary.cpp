#include "platform/LazyLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex lazyLibraryLock;

[[noreturn]] void lazyLibraryFail(const QuorlaneLazyLibrary& library, const char* what, const char* detail)
{
    std::fprintf(stderr,
        "Quorlane cannot go on: %s %s (%s). Install the package %s, or reinstall Quorlane, which depends on it.\n",
        library.file, what, detail ? detail : "no detail", library.package);
    std::fflush(stderr);
    std::_Exit(127);
}

void* lazyLibrarySymbol(void* handle, const QuorlaneLazyLibrary& library, unsigned index)
{
    const char* version = library.versions ? library.versions[index] : nullptr;
    return version ? ::dlvsym(handle, library.names[index], version) : ::dlsym(handle, library.names[index]);
}

} // namespace

extern "C" void* quorlane_lazy_resolve(QuorlaneLazyLibrary* library, unsigned index)
{
    void* handle = std::atomic_ref(library->handle).load(std::memory_order_acquire);
    if (!handle) {
        // Opened outside the lock: a library's constructor may call a function of another lazily bound library (or
        // of its own), which comes back here. dlopen counts its openings, so two first calls at once load it once.
        void* opened = ::dlopen(library->file, RTLD_LAZY | RTLD_GLOBAL);
        if (!opened)
            lazyLibraryFail(*library, "could not be loaded", ::dlerror());
        std::lock_guard lock(lazyLibraryLock);
        handle = std::atomic_ref(library->handle).load(std::memory_order_relaxed);
        if (!handle) {
            // A function this library lacks keeps its slot at the binder, which ends the run only if it is called.
            for (unsigned i = 0; i < library->count; ++i) {
                if (void* function = lazyLibrarySymbol(opened, *library, i))
                    std::atomic_ref(library->functions[i]).store(function, std::memory_order_release);
            }
            std::atomic_ref(library->handle).store(opened, std::memory_order_release);
            handle = opened;
        }
    }
    void* function = lazyLibrarySymbol(handle, *library, index);
    if (!function)
        lazyLibraryFail(*library, "lacks a function this build calls", library->names[index]);
    return function;
}

bool lazyLibraryLoaded(const QuorlaneLazyLibrary& library)
{
    return std::atomic_ref(const_cast<void*&>(library.handle)).load(std::memory_order_acquire) != nullptr;
}

#if defined(__x86_64__)
// Entered by a library's stub with the library in %r10 and the function's index in %r11d, on the caller's stack
// as the function itself would be: keeps the argument registers (%al counts a variadic call's vector registers),
// resolves, and jumps to the function with them restored, so that it returns straight to the caller.
__asm__(".text\n"
        ".globl quorlane_lazy_bind\n"
        ".hidden quorlane_lazy_bind\n"
        ".type quorlane_lazy_bind, @function\n"
        ".p2align 4\n"
        "quorlane_lazy_bind:\n"
        ".cfi_startproc\n"
        "  pushq %rbp\n"
        ".cfi_def_cfa_offset 16\n"
        ".cfi_offset %rbp, -16\n"
        "  movq %rsp, %rbp\n"
        ".cfi_def_cfa_register %rbp\n"
        "  subq $192, %rsp\n"
        "  movq %rdi, 128(%rsp)\n"
        "  movq %rsi, 136(%rsp)\n"
        "  movq %rdx, 144(%rsp)\n"
        "  movq %rcx, 152(%rsp)\n"
        "  movq %r8, 160(%rsp)\n"
        "  movq %r9, 168(%rsp)\n"
        "  movq %rax, 176(%rsp)\n"
        "  movdqa %xmm0, 0(%rsp)\n"
        "  movdqa %xmm1, 16(%rsp)\n"
        "  movdqa %xmm2, 32(%rsp)\n"
        "  movdqa %xmm3, 48(%rsp)\n"
        "  movdqa %xmm4, 64(%rsp)\n"
        "  movdqa %xmm5, 80(%rsp)\n"
        "  movdqa %xmm6, 96(%rsp)\n"
        "  movdqa %xmm7, 112(%rsp)\n"
        "  movq %r10, %rdi\n"
        "  movl %r11d, %esi\n"
        "  call quorlane_lazy_resolve\n"
        "  movq %rax, %r11\n"
        "  movq 128(%rsp), %rdi\n"
        "  movq 136(%rsp), %rsi\n"
        "  movq 144(%rsp), %rdx\n"
        "  movq 152(%rsp), %rcx\n"
        "  movq 160(%rsp), %r8\n"
        "  movq 168(%rsp), %r9\n"
        "  movq 176(%rsp), %rax\n"
        "  movdqa 0(%rsp), %xmm0\n"
        "  movdqa 16(%rsp), %xmm1\n"
        "  movdqa 32(%rsp), %xmm2\n"
        "  movdqa 48(%rsp), %xmm3\n"
        "  movdqa 64(%rsp), %xmm4\n"
        "  movdqa 80(%rsp), %xmm5\n"
        "  movdqa 96(%rsp), %xmm6\n"
        "  movdqa 112(%rsp), %xmm7\n"
        "  movq %rbp, %rsp\n"
        "  popq %rbp\n"
        ".cfi_def_cfa %rsp, 8\n"
        "  jmp *%r11\n"
        ".cfi_endproc\n"
        ".size quorlane_lazy_bind, .-quorlane_lazy_bind\n");
#endif
