// The board types: one table the store, the records, the screens and the odds all read.

#include <gtest/gtest.h>

#include "rules/BoardType.h"

TEST(BoardType, EachTypeKnowsItsSideNameStoreSuffixAndOdds) {
    struct Row {
        int side;
        const char* name;
        const char* suffix;
        std::array<std::int32_t, 4> levels;
    };
    const Row rows[] = {
        {4, "4x4", "0", {5, 10, 20, 30}},
        {5, "5x5", "1", {15, 30, 60, 90}},
        {6, "6x6", "2", {25, 50, 100, 150}},
        {8, "8x8", "3", {50, 100, 200, 300}},
    };
    ASSERT_EQ(BoardType::All().size(), 4u);
    // The index is not the side less four: type 3 is the 8x8 board with 64 squares. The store
    // suffix is the index written as text.
    for (int k = 0; k < 4; ++k) {
        const BoardType t = BoardType::All()[static_cast<size_t>(k)];
        const Row& row = rows[k];
        EXPECT_EQ(t.Index(), k);
        EXPECT_EQ(BoardType::FromIndex(k), t);
        EXPECT_EQ(t.Side(), row.side);
        EXPECT_EQ(t.Squares(), row.side * row.side);
        EXPECT_EQ(t.Name(), row.name);
        EXPECT_EQ(t.KeySuffix(), row.suffix);
        EXPECT_EQ(t.RandLevel(), row.levels);
    }
    // One below the first index, one past the last, and one far outside. FromIndex answers with an
    // empty result, while FromIndexOr4x4 falls back to the 4x4 type.
    for (int bad : {-1, 4, 1 << 30}) {
        EXPECT_FALSE(BoardType::FromIndex(bad)) << bad;
        EXPECT_EQ(BoardType::FromIndexOr4x4(bad), BoardType::All()[0]) << bad;
    }
}
