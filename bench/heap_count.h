#pragma once
/** @file heap_count.h The bytes the process's heap holds, and their peak, counted while switched on. */
#include <atomic>
#include <cstdint>

namespace HeapCount {

// Every allocation of the process passes through the allocator hooks in heap_count.cpp; while Counting
// is on they sum the bytes taken and given back (blocks taken before counting began and freed meanwhile
// lower the sum). With counting off they only pass the call on. A program that defines
// KAVRO_HEAP_COUNT_FROM_START counts from its first allocation.
extern std::atomic<bool> Counting;
extern std::atomic<int64_t> HeapBytes;
extern std::atomic<int64_t> HeapPeak;

} // namespace HeapCount
