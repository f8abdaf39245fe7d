// The plain board model: a move's tiles, its points in the order the move cycle counts them, and
// the edges of the tiles' range.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "rules/BoardModel.h"

namespace {

BoardModel FromRows(const std::vector<std::vector<int>>& rowsFromBottom, int score) {
    BoardModel b(static_cast<int>(rowsFromBottom.size()));
    for (int row = 0; row < b.side; ++row)
        for (int column = 0; column < b.side; ++column)
            b.Set(column, row, rowsFromBottom[static_cast<size_t>(row)][static_cast<size_t>(column)]);
    b.score = score;
    b.biggest = b.Largest();
    return b;
}

} // namespace

TEST(BoardModel, MergesOntoMovedTilesCountBeforeTheNewTileAndTheRestAfter) {
    struct Case {
        std::vector<int> row; // bottom row, the rest of the 4x4 board empty
        int move;
        std::vector<int> after;
        int early, total;
    };
    const Case cases[] = {
        {{2, 2, 4, 4}, BoardModel::Left, {4, 8, 0, 0}, 8, 12},  // the 4s meet on a 4 that slid
        {{2, 2, 4, 4}, BoardModel::Right, {0, 0, 4, 8}, 4, 12}, // now it is the 2s
        {{2, 0, 0, 2}, BoardModel::Left, {4, 0, 0, 0}, 0, 4},   // onto a waiting tile: after
        {{0, 2, 0, 2}, BoardModel::Left, {4, 0, 0, 0}, 4, 4},   // onto a tile that slid: before
        {{2, 2, 2, 0}, BoardModel::Left, {4, 2, 0, 0}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.row) + " move " + std::to_string(c.move));
        BoardModel b = FromRows({c.row, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 1000);
        const BoardModel::MoveResult r = b.Apply(c.move);
        EXPECT_TRUE(r.changed);
        EXPECT_EQ(std::vector<int>(b.cells.begin(), b.cells.begin() + 4), c.after);
        EXPECT_EQ(r.scoreAtNewTile, 1000 + c.early);
        EXPECT_EQ(r.earlyPoints, c.early);
        EXPECT_EQ(r.latePoints, c.total - c.early);
        EXPECT_EQ(b.score, 1000 + c.total);
    }
}

// The steps are what the board screen plays back: every tile that slid or merged, in scan order,
// with where it went and what the square holds after it.
TEST(BoardModel, SaysWhatHappenedToEachTile) {
    BoardModel b = FromRows({{2, 2, 4, 4}, {0, 8, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 16}}, 0);
    const BoardModel::MoveResult r = b.Apply(BoardModel::Left);
    using Step = BoardModel::TileStep;
    const std::vector<Step> expected{
        {1, 0, true, false, 2, 4},                            // onto the 2 that waited in the corner
        {2, 1, false, false, 4, 4}, {3, 1, true, true, 4, 8}, // onto the 4 that slid: counted before the new tile
        {5, 4, false, false, 8, 8}, {15, 12, false, false, 16, 16},
    };
    ASSERT_EQ(r.stepCount, static_cast<int>(expected.size()));
    for (size_t k = 0; k < expected.size(); ++k) {
        const Step& got = r.steps[k];
        SCOPED_TRACE("step " + std::to_string(k));
        EXPECT_EQ(got.from, expected[k].from);
        EXPECT_EQ(got.to, expected[k].to);
        EXPECT_EQ(got.merged, expected[k].merged);
        EXPECT_EQ(got.early, expected[k].early);
        EXPECT_EQ(got.value, expected[k].value);
        EXPECT_EQ(got.newValue, expected[k].newValue);
    }
    EXPECT_TRUE(r.merged);
    EXPECT_FALSE(r.milestone);
    EXPECT_EQ(b.score, 12);
}

TEST(BoardModel, AMoveThatChangesNothingLeavesTheBoardAsItWas) {
    BoardModel b = FromRows({{2, 4, 2, 4}, {4, 2, 4, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 50);
    const BoardModel before = b;
    for (int move : {0, 1, 2, 7, -1}) {
        EXPECT_FALSE(b.CanMove(move));
        const BoardModel::MoveResult r = b.Apply(move);
        EXPECT_FALSE(r.changed);
        EXPECT_EQ(r.stepCount, 0);
        EXPECT_EQ(b.cells, before.cells);
        EXPECT_EQ(b.score, 50);
    }
    EXPECT_TRUE(b.CanMove(BoardModel::Up));
    EXPECT_FALSE(b.IsLost());
    EXPECT_TRUE(FromRows({{2, 4}, {4, 2}}, 0).IsLost());
    EXPECT_FALSE(FromRows({{2, 4}, {2, 8}}, 0).IsLost());
}

// Two tiles of the largest value stay apart: their sum is no tile the board, its saves or its
// records can hold. The score is held at its range instead of wrapping.
TEST(BoardModel, TheLargestTilesDoNotMergeAndTheScoreHoldsAtItsTop) {
    constexpr int top = TileRule::largest;
    BoardModel b = FromRows({{top, top}, {2, 4}}, 0);
    EXPECT_FALSE(b.CanMove(BoardModel::Left));
    EXPECT_FALSE(b.Apply(BoardModel::Right).changed);
    EXPECT_TRUE(b.IsLost());

    BoardModel half = FromRows({{top / 2, top / 2}, {0, 0}}, std::numeric_limits<std::int32_t>::max() - 10);
    const BoardModel::MoveResult r = half.Apply(BoardModel::Left);
    EXPECT_TRUE(r.changed);
    EXPECT_TRUE(r.milestone);
    EXPECT_EQ(half.At(0, 0), top);
    EXPECT_EQ(half.score, std::numeric_limits<std::int32_t>::max());
}
