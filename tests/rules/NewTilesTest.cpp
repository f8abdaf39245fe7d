// The new-tile draws: a seeded source gives the same numbers everywhere, and the draws of a new
// game and of a move take them in the game's order.

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "rules/NewTileSource.h"
#include "rules/NewTiles.h"

namespace {

// A source that hands out a script of numbers and notes each bound asked for.
struct ScriptedSource final : NewTileSource {
    std::deque<std::uint32_t> script;
    std::vector<std::uint32_t> bounds;
    std::uint32_t Below(std::uint32_t bound) override {
        bounds.push_back(bound);
        const std::uint32_t v = script.empty() ? 0 : script.front();
        if (!script.empty()) script.pop_front();
        return v;
    }
};

} // namespace

// Known answers, worked out apart from this code: a change of generator or of range reduction
// (or a standard library's distribution creeping in) changes every ranked game's tiles.
TEST(SeededTileSource, DrawsTheSameNumbersOnEveryPlatform) {
    SeededTileSource zero(0);
    EXPECT_EQ(zero.Next(), 0x99ec5f36cb75f2b4ull);
    EXPECT_EQ(zero.Next(), 0xbf6e1f784956452aull);
    EXPECT_EQ(zero.Next(), 0x1a5f849d4933e6e0ull);

    SeededTileSource s(20261225);
    std::vector<std::uint32_t> got;
    for (std::uint32_t bound : {16u, 16u, 5u, 5u, 7u, 20u, 64u, 3u, 1000000007u, 4294967295u})
        got.push_back(s.Below(bound));
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0, 3, 1, 1, 1, 19, 15, 1, 437942067, 507208187}));
}

TEST(SeededTileSource, StaysInItsBoundAndCoversIt) {
    SeededTileSource s(7);
    EXPECT_EQ(s.Below(0), 0u);
    EXPECT_EQ(s.Below(1), 0u);
    std::vector<int> seen(20, 0);
    for (int k = 0; k < 20000; ++k) {
        const std::uint32_t v = s.Below(20);
        ASSERT_LT(v, 20u);
        ++seen[v];
    }
    for (int n : seen) {
        EXPECT_GT(n, 850); // a thousand expected each
        EXPECT_LT(n, 1150);
    }
}

TEST(NewTiles, FirstTilesDrawTwoSquaresThenTwoValuesAndDrawAgainOnTheSameSquare) {
    ScriptedSource source;
    source.script = {9, 9, 3, 4, 0};
    const auto tiles = NewTiles::DrawFirstTiles(source, *BoardType::FromIndex(1));
    EXPECT_EQ(tiles[0], (PlacedTile{9, 4}));
    EXPECT_EQ(tiles[1], (PlacedTile{3, 2}));
    EXPECT_EQ(source.bounds, (std::vector<std::uint32_t>{25, 25, 25, 5, 5}));
}

// The square is the k-th empty one of the board as the move left it; the value's odds follow the
// score at the new tile, against the type's thresholds (8x8: 50 000 points and up).
TEST(NewTiles, ANewTileIsDrawnAmongTheEmptySquaresAtTheOddsOfItsScore) {
    BoardModel board(8);
    std::fill(board.cells.begin(), board.cells.end(), 2);
    board.cells[5] = board.cells[40] = board.cells[63] = 0;
    const BoardType eight = *BoardType::FromIndex(3);
    struct Case {
        std::uint32_t squareDraw, valueDraw;
        std::int32_t score;
        PlacedTile tile;
        std::uint32_t valueBound;
    };
    const Case cases[] = {
        {0, 4, 0, {5, 4}, 5},
        {1, 0, 50000, {40, 2}, 5},
        {2, 4, 50001, {63, 4}, 7},
        {2, 6, 300001, {63, 2}, 20},
    };
    for (const Case& c : cases) {
        ScriptedSource source;
        source.script = {c.squareDraw, c.valueDraw};
        const auto tile = NewTiles::DrawNewTile(source, board, c.score, eight);
        ASSERT_TRUE(tile);
        EXPECT_EQ(*tile, c.tile) << c.score;
        EXPECT_EQ(source.bounds, (std::vector<std::uint32_t>{3, c.valueBound})) << c.score;
    }
    ScriptedSource none;
    board.cells[5] = board.cells[40] = board.cells[63] = 4;
    EXPECT_FALSE(NewTiles::DrawNewTile(none, board, 0, eight));
    EXPECT_TRUE(none.bounds.empty());
}
