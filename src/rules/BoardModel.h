#pragma once
// The board as plain values and the rules of a move on it, with no screen attached. The board
// screen asks it what a move does and plays the answer out in time; the hint's search, the
// autoplayer, the recorder and replays of recorded games move tiles through it too.
//
// The points of a move come in two parts, in the order the move cycle shows them: a merge onto a
// tile that itself slid in this move counts before the new tile is chosen (so it can change the
// new tile's odds); a merge onto a tile that waited counts after the new tile is on the board.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rules/TileRule.h"

class BoardModel {
public:
    // Direction codes, as the board takes them from input.
    enum Move : int { Left = 0, Right = 1, Down = 2, Up = 3 };
    static constexpr int moveCount = 4;

    // What happened to one tile in a move, in the order the scan met them.
    struct TileStep {
        std::uint8_t from = 0; // square order before the move
        std::uint8_t to = 0;   // square order after it
        // It merged into the tile that is at (or arrives at) `to`; else it slid there.
        bool merged = false;
        // With merged: the tile it merged into had slid in this move, so the points count before
        // the new tile is chosen.
        bool early = false;
        std::int32_t value = 0;    // its value before the move
        std::int32_t newValue = 0; // the value on `to` after this step
    };

    // What one move did.
    struct MoveResult {
        bool changed = false; // at least one tile slid or merged
        bool merged = false;
        // A new biggest tile of 256 or more was made (the milestone).
        bool milestone = false;
        // The score when the new tile is chosen: the score before the move plus earlyPoints.
        std::int32_t scoreAtNewTile = 0;
        std::int32_t earlyPoints = 0; // merges onto tiles that slid
        std::int32_t latePoints = 0;  // merges onto tiles that waited
        // Every tile that slid or merged; steps[0 .. stepCount).
        std::array<TileStep, 64> steps{};
        int stepCount = 0;
    };

    std::int32_t side = 4;
    // Tile values by order (row * side + column, row 0 at the bottom); 0 for an empty square.
    std::vector<std::int32_t> cells;
    std::int32_t score = 0;
    // The biggest tile known on this board; a merge above it raises it.
    std::int32_t biggest = 0;

    BoardModel() = default;
    // An empty board of that side (held to 0..8 squares; 0 is no board at all).
    explicit BoardModel(std::int32_t sideLength);

    [[nodiscard]] std::int32_t At(int column, int row) const {
        return cells[static_cast<std::size_t>(row * side + column)];
    }
    void Set(int column, int row, std::int32_t value) { cells[static_cast<std::size_t>(row * side + column)] = value; }

    // Slides and merges every line toward the edge of `move` (codes 0..3), adds the points and
    // raises `biggest`; a code outside 0..3 changes nothing. No new tile is placed.
    MoveResult Apply(int move);
    // Whether that move would change the board.
    [[nodiscard]] bool CanMove(int move) const;
    // Full, and no two neighbours merge.
    [[nodiscard]] bool IsLost() const;
    // The orders of the empty squares, in increasing order.
    [[nodiscard]] std::vector<int> EmptyOrders() const;
    // How many squares are empty.
    [[nodiscard]] int EmptyCount() const;
    // The largest tile on the board (0 when empty).
    [[nodiscard]] std::int32_t Largest() const;

    // How many entries of the new-tile list a draw uses at this score (5, 7, 10, 15 or 20); the list
    // holds a single 4, so a 4 comes one time in that many.
    [[nodiscard]] static int NewTileCount(std::int32_t atScore, const std::array<std::int32_t, 4>& rand_level);

    // a + b, held at the largest 32-bit value instead of overflowing (the score's range).
    [[nodiscard]] static std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b);

    // A square by column i and row j.
    struct Square {
        int i;
        int j;
    };

    // The one scan of a move, and its bookkeeping. Lines are independent; within a line a tile
    // merges into the last tile passed when that one is equal, has not merged yet and
    // Merges(value) allows it, else slides over the empty squares (and squares freed by merges)
    // ahead of it. A merge is `early` when the tile it merges into slid there in this same move:
    // its points count before the new tile is chosen. Board supplies Occupied(i, j), Number(i, j)
    // and Merges(value), and carries out Merge(from, to, value, early) and Shift(from, to). Squares
    // ahead of the scan are never written, so every decision reads the board as it was before the
    // move.
    template <class Board> static bool ScanLines(int move, std::int32_t length, Board& board);

    // The square `count` steps from (i, j) toward the edge the tiles of `move` travel to.
    [[nodiscard]] static Square Ahead(int i, int j, int count, int move) {
        switch (move) {
        case 0: return {i - count, j};
        case 1: return {i + count, j};
        case 2: return {i, j - count};
        default: return {i, j + count};
        }
    }
};

template <class Board> bool BoardModel::ScanLines(int move, std::int32_t length, Board& board) {
    const int step = move % 2 == 0 ? +1 : -1;
    const int start = step > 0 ? 0 : length - 1;
    const bool alongRows = move < 2;
    bool changed = false;
    std::uint64_t arrived = 0; // squares a tile slid onto in this move
    const auto bit = [length](Square s) { return std::uint64_t{1} << (s.j * length + s.i); };
    for (int line = 0; line < length; ++line) {
        int space = 0;
        std::int32_t open = 0; // value that may still take a merge in this line; 0 for none
        for (int k = start; k >= 0 && k < length; k += step) {
            const int i = alongRows ? k : line;
            const int j = alongRows ? line : k;
            if (!board.Occupied(i, j)) {
                ++space;
                continue;
            }
            const std::int32_t value = board.Number(i, j);
            if (open != 0 && value == open && board.Merges(value)) {
                const Square to = Ahead(i, j, space + 1, move);
                board.Merge(Square{i, j}, to, value, (arrived & bit(to)) != 0);
                arrived |= bit(to);
                changed = true;
                open = 0; // a merged tile takes no second merge in the same move
                ++space;
            } else {
                if (space > 0) {
                    const Square to = Ahead(i, j, space, move);
                    board.Shift(Square{i, j}, to);
                    arrived |= bit(to);
                    changed = true;
                }
                open = value;
            }
        }
    }
    return changed;
}
