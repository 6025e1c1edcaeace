/*
 * Ordinary single and array allocations both pass through one replaced operator new, which counts
 * the request before malloc runs and, while the trace budget lasts, prints its stack to descriptor
 * 2. Deletes leave the count alone, so callers subtract two readings to measure a span.
 */
#include "bench/ecs/AllocationCounter.h"

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define GS_HAS_BACKTRACE 1
#endif
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
long long g_allocations = 0;
int g_traced = 0;  // allocations still to trace
#ifdef GS_HAS_BACKTRACE
bool g_tracing = false;  // inside a trace (backtrace may allocate once)
#endif
}  // namespace

namespace bench {

long long AllocationCount() {
    return g_allocations;
}

void TraceAllocations(int count) {
    g_traced = count;
}

}  // namespace bench

void* operator new(std::size_t size) {
    ++g_allocations;
#ifdef GS_HAS_BACKTRACE
    if (g_traced > 0 && !g_tracing) {
        // Keeps an allocation made by backtrace itself from starting a nested trace; it is still
        // counted.
        g_tracing = true;
        --g_traced;
        void* frames[32];
        const int n = backtrace(frames, 32);
        dprintf(2, "---- allocation of %zu bytes\n", size);
        backtrace_symbols_fd(frames, n, 2);
        g_tracing = false;
    }
#endif
    // malloc(0) may return null, so asking for one byte keeps null meaning failure.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
