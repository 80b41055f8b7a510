/** @file render_vertex_array.cpp Storage of the batches' vertex arrays: the heap for small arrays, pages of
 *  their own for large ones. */
#include "viewer3d/render_vertex_array.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace RenderVertexArrayImpl {

// From this size on an array has pages of its own, in whole huge pages (2 MiB on x86-64). A fresh 4 KiB
// page costs a fault on first touch, which for an array of a few hundred megabytes adds up to far more
// than filling it; huge pages need a five-hundredth of the faults.
constexpr std::size_t MappedSize = std::size_t(2) << 20;

bool IsMapped(std::size_t capacity)
{
    return capacity >= MappedSize;
}

void *Map(std::size_t bytes)
{
    void *data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    // Only advice: where the kernel has no huge pages the array works the same with small ones.
    madvise(data, bytes, MADV_HUGEPAGE);
    return data;
}

void *Regrow(void *data, std::size_t capacity, std::size_t used, std::size_t &bytes)
{
    if (!IsMapped(bytes)) {
        void *grown = std::realloc(data, bytes);
        if (!grown)
            throw std::bad_alloc();
        return grown;
    }
    bytes = (bytes + MappedSize - 1) / MappedSize * MappedSize;
    if (data && IsMapped(capacity)) {
        // The kernel moves the pages as they are: nothing is copied, nothing faulted again.
        void *grown = mremap(data, capacity, bytes, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED)
            throw std::bad_alloc();
        madvise(grown, bytes, MADV_HUGEPAGE);
        return grown;
    }
    void *mapped = Map(bytes);
    if (used)
        std::memcpy(mapped, data, used);
    std::free(data);
    return mapped;
}

void Release(void *data, std::size_t capacity) noexcept
{
    if (!data)
        return;
    if (IsMapped(capacity))
        munmap(data, capacity);
    else
        std::free(data);
}

} // namespace RenderVertexArrayImpl
