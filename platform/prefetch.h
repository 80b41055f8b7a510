#pragma once
/** @file prefetch.h Asking for memory ahead of its use. */

/** Asks for the cache line holding `address` to be loaded; it never faults and changes nothing else.
 *  On x86 it is an instruction of its own: the compiler's built-in may be dropped as dead code where it
 *  is inlined into a loop under a condition, which is where walks over large plans ask for it. */
inline void PrefetchLine(const void *address)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(address)));
#else
    __builtin_prefetch(address);
#endif
}
