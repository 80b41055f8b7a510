#pragma once
/** @file shared_list.h TSharedList: an immutable list of immutable objects kept in fixed-size chunks,
 *  so that two versions of a long list share every chunk and every object that did not change. The
 *  undo snapshots of the plan document are made of them. */
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/check.h"

/**
 * An immutable list of shared, immutable objects. Copying a list copies one pointer per chunk; a new
 * version made with Patched or Built shares the chunks of a base version that hold the same objects.
 */
template <class T>
class TSharedList {
public:
    using TItem = std::shared_ptr<const T>;
    static constexpr size_t ChunkSize = 64; ///< objects per chunk

    /** Returns the number of objects. */
    size_t Size() const { return Count; }
    /** Returns object `index`. @pre index < Size() */
    const TItem &At(size_t index) const
    {
        KAVRO_CHECK(index < Count, "shared list index out of range");
        return (*Chunks[index / ChunkSize])[index % ChunkSize];
    }
    /** Returns the number of chunks (for memory accounting). */
    size_t ChunkCount() const { return Chunks.size(); }
    /** Returns whether chunk `index` is the same object in both lists. */
    bool SharesChunk(const TSharedList &other, size_t index) const
    {
        return index < Chunks.size() && index < other.Chunks.size() && Chunks[index] == other.Chunks[index];
    }

    /** Returns a list of `items`, reusing every chunk of `base` that holds the same objects. */
    static TSharedList Built(const std::vector<TItem> &items, const TSharedList &base)
    {
        TSharedList list;
        list.Count = items.size();
        for (size_t start = 0; start < items.size(); start += ChunkSize) {
            const size_t end = std::min(items.size(), start + ChunkSize);
            const size_t c = start / ChunkSize;
            if (c < base.Chunks.size() && base.Chunks[c]->size() == end - start &&
                std::equal(items.begin() + std::ptrdiff_t(start), items.begin() + std::ptrdiff_t(end),
                           base.Chunks[c]->begin())) {
                list.Chunks.push_back(base.Chunks[c]);
                continue;
            }
            list.Chunks.push_back(std::make_shared<const TChunk>(items.begin() + std::ptrdiff_t(start),
                                                                 items.begin() + std::ptrdiff_t(end)));
        }
        return list;
    }

    /** Returns this list with some objects replaced; only the chunks holding them are copied.
     *  @pre every index < Size() */
    TSharedList Patched(const std::vector<std::pair<size_t, TItem>> &changes) const
    {
        TSharedList list = *this;
        std::vector<bool> copied(Chunks.size(), false);
        for (const auto &[index, item] : changes) {
            KAVRO_CHECK(index < Count, "shared list patch out of range");
            const size_t c = index / ChunkSize;
            if (!copied[c]) {
                list.Chunks[c] = std::make_shared<const TChunk>(*Chunks[c]);
                copied[c] = true;
            }
            // The chunk was made just above and is not shared yet, so it may still be written.
            const_cast<TChunk &>(*list.Chunks[c])[index % ChunkSize] = item;
        }
        return list;
    }

private:
    using TChunk = std::vector<TItem>;
    std::vector<std::shared_ptr<const TChunk>> Chunks;
    size_t Count = 0;
};
