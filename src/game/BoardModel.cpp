/*
 * Plays a move on a plain grid of numbers, where 0 is an empty square, and answers questions about
 * that grid without any view. Apply and CanMove run the same ScanLines over two different boards:
 * ModelBoard writes tiles and points, ProbeBoard changes nothing. So the test for a possible move
 * and the move itself follow one set of rules. IsLost builds on CanMove.
 */
#include "game/BoardModel.h"

#include <algorithm>
#include <limits>

namespace {

std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    // Widened before adding: 1073741824 twice makes 2147483648, which is clamped to 2147483647
    // instead of overflowing.
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The model's side of the scan. A merge onto a tile that itself slid in this move counts its
// points before the new tile is chosen, as the move cycle does; `arrived` remembers those tiles.
struct ModelBoard {
    BoardModel& b;
    BoardModel::MoveResult& result;
    std::int32_t latePoints = 0;
    // One bit per square, by Index; the constructor's limit of side 8 gives 64 squares, just what
    // the mask holds.
    std::uint64_t arrived = 0;

    [[nodiscard]] size_t Index(int i, int j) const { return static_cast<size_t>(j * b.side + i); }
    [[nodiscard]] bool Occupied(int i, int j) const { return b.cells[Index(i, j)] != 0; }
    [[nodiscard]] std::int32_t Number(int i, int j) const { return b.cells[Index(i, j)]; }
    void Merge(int i, int j, int space, int move, std::int32_t value) {
        // `space` counts the empty squares crossed, so the tile merged onto is one step further.
        const BoardModel::Square t = BoardModel::Ahead(i, j, space + 1, move);
        const std::int32_t twice = SaturatingAdd(value, value);
        result.merged = true;
        // Only a value above the biggest so far can be a milestone: the first 256 is one, the
        // second is not, and a first 128 only raises the biggest.
        if (twice > b.biggest) {
            b.biggest = twice;
            if (twice >= 256) result.milestone = true;
        }
        b.cells[Index(i, j)] = 0;
        b.cells[Index(t.i, t.j)] = twice;
        const std::uint64_t bit = std::uint64_t{1} << Index(t.i, t.j);
        // Tested before the bit is set below, so it tells whether the target had arrived earlier
        // in this move.
        if (arrived & bit)
            result.scoreAtNewTile = SaturatingAdd(result.scoreAtNewTile, twice);
        else
            latePoints = SaturatingAdd(latePoints, twice);
        arrived |= bit;
    }
    void Shift(int i, int j, int space, int move) {
        const BoardModel::Square t = BoardModel::Ahead(i, j, space, move);
        b.cells[Index(t.i, t.j)] = b.cells[Index(i, j)];
        b.cells[Index(i, j)] = 0;
        arrived |= std::uint64_t{1} << Index(t.i, t.j);
    }
};

// A scan that only asks whether anything would move.
struct ProbeBoard {
    const BoardModel& b;
    [[nodiscard]] bool Occupied(int i, int j) const { return b.At(i, j) != 0; }
    [[nodiscard]] std::int32_t Number(int i, int j) const { return b.At(i, j); }
    void Merge(int, int, int, int, std::int32_t) {}
    void Shift(int, int, int, int) {}
};

} // namespace

// The size of cells is computed from side, so side must be declared first in the class.
BoardModel::BoardModel(std::int32_t sideLength)
    : side(std::clamp(sideLength, 0, 8)), cells(static_cast<size_t>(side * side), 0) {}

BoardModel::MoveResult BoardModel::Apply(int move) {
    MoveResult result;
    result.scoreAtNewTile = score;
    if (move < 0 || move > 3) return result;
    ModelBoard board{*this, result};
    result.changed = ScanLines(move, side, board);
    // From score 100, a merge making 8 on a tile that slid and one making 16 on a waiting tile
    // give 108 at the new tile and 124 here.
    score = SaturatingAdd(result.scoreAtNewTile, board.latePoints);
    return result;
}

bool BoardModel::CanMove(int move) const {
    if (move < 0 || move > 3) return false;
    ProbeBoard board{*this};
    return ScanLines(move, side, board);
}

bool BoardModel::IsLost() const {
    // An empty square settles it without a scan; only a full board is tried in all four
    // directions.
    if (std::find(cells.begin(), cells.end(), 0) != cells.end()) return false;
    for (int move = 0; move < 4; ++move)
        if (CanMove(move)) return false;
    return true;
}

std::vector<int> BoardModel::EmptyOrders() const {
    std::vector<int> out;
    for (size_t k = 0; k < cells.size(); ++k)
        if (cells[k] == 0) out.push_back(static_cast<int>(k));
    return out;
}

std::int32_t BoardModel::Largest() const {
    return cells.empty() ? 0 : *std::max_element(cells.begin(), cells.end());
}

int BoardModel::NewTileCount(std::int32_t atScore, const std::array<std::int32_t, 4>& rand_level) {
    static constexpr std::array<int, 4> counts{7, 10, 15, 20};
    int count = 5;
    // The last level passed wins, so levels should rise. With levels 1, 2, 3, 4 a score of 2500
    // gives 10; exactly 2000 still gives 7.
    for (size_t k = 0; k < 4; ++k)
        if (std::int64_t{atScore} > std::int64_t{rand_level[k]} * 1000) count = counts[k];
    return count;
}
