/*
 * Applies moves to the plain board and answers questions about it. Apply and CanMove run the same
 * ScanLines, so they agree on what a move does: ModelBoard writes the cells, steps and points,
 * while ProbeBoard ignores the outcome and leaves the board untouched. IsLost builds on CanMove,
 * and the points pass through SaturatingAdd.
 */
#include "rules/BoardModel.h"

#include <algorithm>
#include <limits>

namespace {

// The model's side of the scan: moves the values, records each tile's step and adds its points to
// those counted before the new tile or after it.
struct ModelBoard {
    BoardModel& b;
    BoardModel::MoveResult& result;

    [[nodiscard]] size_t Index(int i, int j) const { return static_cast<size_t>(j * b.side + i); }
    [[nodiscard]] bool Occupied(int i, int j) const { return b.cells[Index(i, j)] != 0; }
    [[nodiscard]] std::int32_t Number(int i, int j) const { return b.cells[Index(i, j)]; }
    [[nodiscard]] static bool Merges(std::int32_t value) { return TileRule::Merges(value); }
    // A tile slides or merges at most once in a move, so a board of 8 by 8 fills at most the 64
    // entries of steps.
    void Record(size_t from, size_t to, bool merged, bool early, std::int32_t value, std::int32_t now) {
        result.steps[static_cast<size_t>(result.stepCount++)] = {
            static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to), merged, early, value, now};
    }
    [[nodiscard]] size_t Index(BoardModel::Square s) const { return Index(s.i, s.j); }
    void Merge(BoardModel::Square f, BoardModel::Square t, std::int32_t value, bool early) {
        const std::int32_t twice = BoardModel::SaturatingAdd(value, value);
        result.merged = true;
        // The milestone needs a new record as well as the size: with biggest at 128, two 128s make
        // 256 and set it, but a later 256 does not.
        if (twice > b.biggest) {
            b.biggest = twice;
            if (twice >= 256) result.milestone = true;
        }
        const size_t from = Index(f), to = Index(t);
        b.cells[from] = 0;
        b.cells[to] = twice;
        if (early)
            result.earlyPoints = BoardModel::SaturatingAdd(result.earlyPoints, twice);
        else
            result.latePoints = BoardModel::SaturatingAdd(result.latePoints, twice);
        Record(from, to, true, early, value, twice);
    }
    void Shift(BoardModel::Square f, BoardModel::Square t) {
        const size_t from = Index(f), to = Index(t);
        const std::int32_t value = b.cells[from];
        b.cells[to] = value;
        b.cells[from] = 0;
        Record(from, to, false, false, value, value);
    }
};

// A scan that only asks whether anything would move.
struct ProbeBoard {
    const BoardModel& b;
    [[nodiscard]] bool Occupied(int i, int j) const { return b.At(i, j) != 0; }
    [[nodiscard]] std::int32_t Number(int i, int j) const { return b.At(i, j); }
    [[nodiscard]] static bool Merges(std::int32_t value) { return TileRule::Merges(value); }
    // Empty bodies are enough because ScanLines keeps its own count of gaps and the value open for
    // a merge, and does not read back the squares it has passed.
    void Merge(BoardModel::Square, BoardModel::Square, std::int32_t, bool) {}
    void Shift(BoardModel::Square, BoardModel::Square) {}
};

} // namespace

// The limit of 8 keeps the squares within the 64 bits of the scan's arrival mask and the 64 steps
// of a result. The side is declared before cells, so the clamped value sizes the vector: 12 gives
// side 8 and 64 cells.
BoardModel::BoardModel(std::int32_t sideLength)
    : side(std::clamp(sideLength, 0, 8)), cells(static_cast<size_t>(side * side), 0) {}

BoardModel::MoveResult BoardModel::Apply(int move) {
    MoveResult result;
    // Set before the code is checked, so a rejected move still reports the current score.
    result.scoreAtNewTile = score;
    if (move < 0 || move >= moveCount) return result;
    ModelBoard board{*this, result};
    result.changed = ScanLines(move, side, board);
    // With score 100 and a move left, the row 0 2 2 0 slides its first 2 and merges onto it,
    // giving 104 here. The row 2 2 0 0 merges onto a waiting tile, so this stays 100 and the score
    // becomes 104 below.
    result.scoreAtNewTile = SaturatingAdd(score, result.earlyPoints);
    score = SaturatingAdd(result.scoreAtNewTile, result.latePoints);
    return result;
}

bool BoardModel::CanMove(int move) const {
    if (move < 0 || move >= moveCount) return false;
    ProbeBoard board{*this};
    return ScanLines(move, side, board);
}

bool BoardModel::IsLost() const {
    // One empty square is enough to go on, so the scans run on a full board, where only a merge
    // can change anything. A board of side 0 has no empty square and no move, and counts as lost.
    if (std::find(cells.begin(), cells.end(), 0) != cells.end()) return false;
    for (int move = 0; move < moveCount; ++move)
        if (CanMove(move)) return false;
    return true;
}

std::vector<int> BoardModel::EmptyOrders() const {
    std::vector<int> out;
    for (size_t k = 0; k < cells.size(); ++k)
        if (cells[k] == 0) out.push_back(static_cast<int>(k));
    return out;
}

int BoardModel::EmptyCount() const {
    return static_cast<int>(std::count(cells.begin(), cells.end(), 0));
}

std::int32_t BoardModel::Largest() const {
    return cells.empty() ? 0 : *std::max_element(cells.begin(), cells.end());
}

// The last level passed decides, so the levels are expected in rising order. The comparison is
// strict: with a first level of 1, a score of 1000 gives 5 and 1001 gives 7. The product is taken
// in 64 bits so that a large level cannot overflow.
int BoardModel::NewTileCount(std::int32_t atScore, const std::array<std::int32_t, 4>& rand_level) {
    static constexpr std::array<int, 4> counts{7, 10, 15, 20};
    int count = 5;
    for (size_t k = 0; k < 4; ++k)
        if (std::int64_t{atScore} > std::int64_t{rand_level[k]} * 1000) count = counts[k];
    return count;
}

std::int32_t BoardModel::SaturatingAdd(std::int32_t a, std::int32_t b) {
    // Widening one operand makes the sum 64-bit, so it is exact before it is clamped: 1073741824
    // added to itself gives 2147483647.
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
