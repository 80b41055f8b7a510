#pragma once
/** @file render_vertex_array.h A growing array of plain vertex records for the 3D view's batches: a
 *  large plan's vertices take hundreds of megabytes, which a std::vector would copy and fault in again
 *  at every doubling. Here a large array lives in pages of its own, advised as huge pages, and grows by
 *  remapping them, so that its memory is neither copied nor touched twice as it grows. */
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace RenderVertexArrayImpl {

/** Returns storage of at least `bytes` (rounded up, written to `bytes`) holding the first `used` bytes
 *  of `data` (storage of `capacity` bytes from here, or null), and frees `data`. Throws std::bad_alloc. */
void *Regrow(void *data, std::size_t capacity, std::size_t used, std::size_t &bytes);
/** Frees storage of `capacity` bytes from Regrow; null is ignored. */
void Release(void *data, std::size_t capacity) noexcept;

} // namespace RenderVertexArrayImpl

/** A growing array of trivially copyable records, with the few operations of std::vector the batches use. */
template <class T>
class TRenderVertexArray {
    static_assert(std::is_trivially_copyable_v<T>, "the array moves its records as bytes");

public:
    TRenderVertexArray() = default;
    TRenderVertexArray(const TRenderVertexArray &other) { *this = other; }
    TRenderVertexArray(TRenderVertexArray &&other) noexcept { Swap(other); }
    ~TRenderVertexArray() { RenderVertexArrayImpl::Release(FData, FBytes); }
    TRenderVertexArray &operator=(const TRenderVertexArray &other)
    {
        if (this != &other) {
            clear();
            if (other.FSize)
                std::memcpy(AppendUninitialized(other.FSize), other.FData, other.FSize * sizeof(T));
        }
        return *this;
    }
    TRenderVertexArray &operator=(TRenderVertexArray &&other) noexcept
    {
        TRenderVertexArray moved(std::move(other));
        Swap(moved);
        return *this;
    }

    std::size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    T *data() { return FData; }
    const T *data() const { return FData; }
    T &operator[](std::size_t i) { return FData[i]; }
    const T &operator[](std::size_t i) const { return FData[i]; }
    const T *begin() const { return FData; }
    const T *end() const { return FData + FSize; }
    /** Empties the array and keeps its storage. */
    void clear() { FSize = 0; }
    void push_back(const T &value) { *AppendUninitialized(1) = value; }
    /** Makes room for `count` more records at the end, grown geometrically, and returns the first of
     *  them; the caller writes all of them. */
    T *AppendUninitialized(std::size_t count)
    {
        if (FSize + count > FCapacity) {
            std::size_t bytes = std::max(FSize + count, 2 * FCapacity) * sizeof(T);
            FData = static_cast<T *>(RenderVertexArrayImpl::Regrow(FData, FBytes, FSize * sizeof(T), bytes));
            FBytes = bytes;
            FCapacity = bytes / sizeof(T);
        }
        T *first = FData + FSize;
        FSize += count;
        return first;
    }

private:
    void Swap(TRenderVertexArray &other) noexcept
    {
        std::swap(FData, other.FData);
        std::swap(FSize, other.FSize);
        std::swap(FCapacity, other.FCapacity);
        std::swap(FBytes, other.FBytes);
    }

    T *FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
    std::size_t FBytes = 0; ///< the storage's own size, which need not be a whole number of records
};
