// The allocator hooks behind HeapCount: glibc's malloc family, passed on to glibc's own entry points.
#include "bench/heap_count.h"

#include <malloc.h>

#include <cstddef>

#ifndef KAVRO_HEAP_COUNT_FROM_START
#define KAVRO_HEAP_COUNT_FROM_START 0
#endif

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
void *__libc_memalign(size_t, size_t);
}

namespace HeapCount {

// Constant-initialised, so the hooks can use it for allocations made before the program's dynamic
// initialisers run.
std::atomic<bool> Counting{KAVRO_HEAP_COUNT_FROM_START != 0};
std::atomic<int64_t> HeapBytes{0};
std::atomic<int64_t> HeapPeak{0};

// Adds the block's usable size, not the requested one, so that Uncount can later take off the same
// figure from the pointer alone.
void *Counted(void *p)
{
    if (p && Counting.load(std::memory_order_relaxed)) {
        const int64_t now = HeapBytes += int64_t(malloc_usable_size(p));
        int64_t peak = HeapPeak.load();
        // A failed exchange reloads `peak`, so the loop ends once this thread's total is stored or
        // another thread has stored one at least as high.
        while (now > peak && !HeapPeak.compare_exchange_weak(peak, now)) {
        }
    }
    return p;
}

// Must run before the block is released, while its size can still be read. Freeing a block
// allocated before counting began can take HeapBytes below zero.
void Uncount(void *p)
{
    if (p && Counting.load(std::memory_order_relaxed))
        HeapBytes -= int64_t(malloc_usable_size(p));
}

} // namespace HeapCount

extern "C" {
void *malloc(size_t n) { return HeapCount::Counted(__libc_malloc(n)); }
void *calloc(size_t n, size_t size) { return HeapCount::Counted(__libc_calloc(n, size)); }
void free(void *p)
{
    HeapCount::Uncount(p);
    __libc_free(p);
}
void *realloc(void *p, size_t n)
{
    // Taken off first, since a successful realloc may free `p`.
    HeapCount::Uncount(p);
    void *q = __libc_realloc(p, n);
    if (!q && p && n)
        HeapCount::Counted(p); // the old block stays
    return HeapCount::Counted(q);
}
void *memalign(size_t alignment, size_t n) { return HeapCount::Counted(__libc_memalign(alignment, n)); }
void *aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
int posix_memalign(void **out, size_t alignment, size_t n)
{
    void *p = memalign(alignment, n);
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}
