#pragma once
// Counts heap allocations at the malloc level, so what SQLite, SDL, Box2D and the C++ library
// allocate is in the figure too: every thread's, and apart those of the threads that asked to be
// counted (the benchmark's main thread). Include in exactly one translation unit of a benchmark
// program; glibc only (the replacements forward to glibc's own allocator).
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace bench {
inline std::atomic<long long> g_allAllocations{0};
inline std::atomic<long long> g_countedAllocations{0};
inline thread_local bool t_counted = false;
// From now on this thread's allocations are counted apart.
inline void countThisThread() { t_counted = true; }
// Allocations of the counted threads.
inline long long allocations() { return g_countedAllocations.load(std::memory_order_relaxed); }
inline long long allThreadsAllocations() { return g_allAllocations.load(std::memory_order_relaxed); }
inline void note() {
    g_allAllocations.fetch_add(1, std::memory_order_relaxed);
    if (t_counted) g_countedAllocations.fetch_add(1, std::memory_order_relaxed);
}
// Static initialisation runs on the main thread: it is counted from the start.
inline const bool g_mainThreadCounted = (countThisThread(), true);
} // namespace bench

extern "C" {
void* malloc(std::size_t size) noexcept {
    bench::note();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
    bench::note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    bench::note();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    bench::note();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    bench::note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    bench::note();
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) noexcept { __libc_free(p); }
}

// operator new goes through the counted malloc, so each allocation counts once.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
