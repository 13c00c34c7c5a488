// The largest single heap allocation made while a watch is open, where the build can tell
// (the native tree's AddressSanitizer calls a hook on every allocation); elsewhere the watch
// reports itself unavailable and the tests check results only.
#pragma once

#include <stddef.h>

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own hook interface (GCC ships the runtime without its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#define ML_ALLOC_WATCH 1
#else
#define ML_ALLOC_WATCH 0
#endif

class CAllocWatch {
public:
    CAllocWatch() { Largest() = 0; Install(); }
    static bool Available() { return ML_ALLOC_WATCH != 0; }
    size_t LargestBytes() const { return Largest(); }

private:
    static std::atomic<size_t>& Largest()
    {
        static std::atomic<size_t> largest(0);
        return largest;
    }
#if ML_ALLOC_WATCH
    static void OnMalloc(const volatile void*, size_t size)
    {
        size_t seen = Largest();
        while (size > seen && !Largest().compare_exchange_weak(seen, size)) {
        }
    }
    static void OnFree(const volatile void*) {}
    static void Install()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        (void)installed;
    }
#else
    static void Install() {}
#endif
};
