#pragma once
// The draws that put tiles on the board: the two first tiles of a new game and the one new tile
// after every move. Each makes exactly the draws the game makes, in the same order, so a game
// played from a source can be played again from the same source, tile for tile.

#include <array>
#include <cstdint>
#include <optional>

#include "rules/BoardModel.h"
#include "rules/BoardType.h"
#include "rules/NewTileSource.h"
#include "rules/TileRule.h"

class NewTiles {
public:
    NewTiles() = delete;

    // The values a new tile is drawn from: one 4 among twenty. At a low score only the first five
    // are drawn from (BoardModel::NewTileCount), so a 4 is likelier then.
    static constexpr std::array<std::int32_t, 20> values{2, 2, 2, 2, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

    // The two first tiles on an empty board of that type: the first square, the second (drawn
    // again until it differs), then the first value and the second, each from the first five.
    [[nodiscard]] static std::array<PlacedTile, 2> DrawFirstTiles(NewTileSource& source, BoardType type);
    // The new tile after a move: a square among the empty ones of the board as the move left it
    // (in increasing order), then its value at the odds of scoreAtNewTile. Nullopt, drawing
    // nothing, when no square is free.
    [[nodiscard]] static std::optional<PlacedTile> DrawNewTile(NewTileSource& source, const BoardModel& afterMove,
                                                               std::int32_t scoreAtNewTile, BoardType type);
};
