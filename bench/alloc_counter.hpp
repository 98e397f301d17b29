#pragma once
// Counts heap allocations at the malloc level, so what SQLite, SDL, Box2D and the C++ library
// allocate is in the figure too: every thread's, and apart those of the threads that asked to be
// counted (the benchmark's main thread). Include in exactly one translation unit of a benchmark
// program; glibc only (the replacements forward to glibc's own allocator).
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <execinfo.h>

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

// Where the counted allocations come from: while tracing is on, each one's call stack is kept in
// a fixed table (the tracer itself must not allocate), to be printed as module+offset lines for
// addr2line. Off unless a benchmark turns it on.
inline constexpr int kTraceDepth = 14;
inline constexpr int kTraceCapacity = 8192;
struct TraceEntry {
    void* frames[kTraceDepth];
    int depth;
};
inline TraceEntry g_traces[kTraceCapacity];
inline std::atomic<int> g_traceCount{0};
inline std::atomic<bool> g_tracing{false};
inline thread_local bool t_inTrace = false;
inline void startTracing() {
    void* warm[2];
    backtrace(warm, 2); // its first call loads the unwinder, which allocates
    g_traceCount = 0;
    g_tracing = true;
}
inline void stopTracing() { g_tracing = false; }
inline void recordTrace() {
    if (t_inTrace) return;
    int i = g_traceCount.fetch_add(1, std::memory_order_relaxed);
    if (i >= kTraceCapacity) return;
    t_inTrace = true;
    g_traces[i].depth = backtrace(g_traces[i].frames, kTraceDepth);
    t_inTrace = false;
}
// One line per allocation: the frames as file+0xoffset, innermost first.
inline void printTraces(std::FILE* out) {
    int n = g_traceCount.load() < kTraceCapacity ? g_traceCount.load() : kTraceCapacity;
    for (int i = 0; i < n; ++i) {
        for (int f = 0; f < g_traces[i].depth; ++f) {
            Dl_info info{};
            if (dladdr(g_traces[i].frames[f], &info) && info.dli_fname)
                std::fprintf(out, "%s+%#lx ", info.dli_fname,
                             static_cast<unsigned long>(static_cast<char*>(g_traces[i].frames[f]) -
                                                        static_cast<char*>(info.dli_fbase) - 1));
        }
        std::fputc('\n', out);
    }
}

// Stops tracing and appends the stacks under "# label" to the file at path.
inline void writeTraces(const char* path, const char* label) {
    stopTracing();
    if (std::FILE* out = std::fopen(path, "a")) {
        std::fprintf(out, "# %s\n", label);
        printTraces(out);
        std::fclose(out);
    }
}

inline void note() {
    g_allAllocations.fetch_add(1, std::memory_order_relaxed);
    if (t_counted) {
        g_countedAllocations.fetch_add(1, std::memory_order_relaxed);
        if (g_tracing.load(std::memory_order_relaxed)) recordTrace();
    }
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
