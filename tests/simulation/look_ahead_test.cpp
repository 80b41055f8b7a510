/** @file look_ahead_test.cpp The run's look-ahead: the lines a block spreads over, and their shares. */
#include <gtest/gtest.h>

#include <array>

#include "simulation/look_ahead.h"

namespace {

// A block spreads over every line from the one its first byte is on to the one its last byte is on.
TEST(LookAheadTest, NotesEveryLineABlockTouches)
{
    alignas(64) static std::array<char, 1024> memory{};
    struct Case {
        size_t Offset, Bytes, Lines;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 1, 1}, {0, 64, 1}, {0, 65, 2}, {63, 2, 2}, {16, 112, 2}, {48, 112, 3}, {48, 16, 1}, {48, 17, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.Offset << ", " << c.Bytes << " bytes");
        TLookAhead ahead;
        ahead.Note(memory.data() + c.Offset, c.Bytes);
        EXPECT_EQ(ahead.Waiting(), c.Lines);
    }
}

// Spread lines are asked for in even shares, the last one smaller; what is left is asked for at once.
TEST(LookAheadTest, AsksForTheLinesInShares)
{
    alignas(64) static std::array<char, 64 * 10> memory{};
    TLookAhead ahead;
    ahead.Note(memory.data(), memory.size());
    ahead.Spread(3);
    for (const size_t left : {6u, 2u, 0u, 0u}) {
        ahead.AskShare();
        EXPECT_EQ(ahead.Waiting(), left);
    }
    ahead.Note(memory.data(), memory.size());
    ahead.Spread(4);
    ahead.AskShare();
    EXPECT_EQ(ahead.Waiting(), 7u);
    ahead.AskRest();
    EXPECT_EQ(ahead.Waiting(), 0u);
}

// A car placed outside a frame asks no look-ahead; inside, the one in scope, and the outer one again
// after a scope ends.
TEST(LookAheadTest, ASharePlacingACarAsksIsTheFramesInScope)
{
    alignas(64) static std::array<char, 64 * 4> memory{};
    TLookAhead outer, inner;
    for (TLookAhead *ahead : {&outer, &inner}) {
        ahead->Note(memory.data(), memory.size());
        ahead->Spread(4);
    }
    AskLookAheadShare();
    EXPECT_EQ(outer.Waiting(), 4u);
    {
        const TLookAheadScope outerScope(outer);
        {
            const TLookAheadScope innerScope(inner);
            AskLookAheadShare();
        }
        AskLookAheadShare();
    }
    AskLookAheadShare();
    EXPECT_EQ(inner.Waiting(), 3u);
    EXPECT_EQ(outer.Waiting(), 3u);
}

} // namespace
