// The hint's search on positions whose answer is not in doubt.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/GridManager.h"
#include "game/HintSearch.h"
#include "rules/BoardModel.h"

namespace {

const std::array<std::int32_t, 4> kLevels = BoardType::All()[0].RandLevel();
const char* const kName[] = {"left", "right", "down", "up"};

// Rows listed from the top, as the board is seen.
BoardModel Seen(const std::vector<std::vector<int>>& rowsFromTop, int score = 0) {
    const int side = static_cast<int>(rowsFromTop.size());
    BoardModel b(side);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            b.Set(c, side - 1 - r, rowsFromTop[static_cast<size_t>(r)][static_cast<size_t>(c)]);
    b.score = score;
    b.biggest = b.Largest();
    return b;
}

// The board turned a quarter turn: what lay on the left lies at the bottom.
BoardModel Turned(const BoardModel& b) {
    BoardModel t(b.side);
    for (int c = 0; c < b.side; ++c)
        for (int r = 0; r < b.side; ++r)
            t.Set(b.side - 1 - r, c, b.At(c, r));
    t.score = b.score;
    return t;
}
// Where a move points after that quarter turn.
int TurnedMove(int move) {
    constexpr int turned[] = {BoardModel::Down, BoardModel::Up, BoardModel::Right, BoardModel::Left};
    return turned[move];
}

HintSearch::Limits Quick() {
    return {150000, 0}; // no clock: the answer must not depend on the machine
}

} // namespace

TEST(HintSearch, TakesTheOnlyMoveThatChangesTheBoardOnEverySide) {
    // Column 0 empty, the rest locked in a checkerboard: only the slide toward column 0 does
    // anything. Turned four ways, each direction has its turn as the only move.
    for (int side : {4, 5, 6, 8}) {
        std::vector<std::vector<int>> rows(static_cast<size_t>(side), std::vector<int>(static_cast<size_t>(side), 0));
        for (int r = 0; r < side; ++r)
            for (int c = 1; c < side; ++c)
                rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = (r + c) % 2 ? 2 : 4;
        BoardModel b = Seen(rows);
        int only = BoardModel::Left;
        HintSearch search;
        for (int turn = 0; turn < 4; ++turn) {
            SCOPED_TRACE("side " + std::to_string(side) + " turn " + std::to_string(turn));
            for (int m = 0; m < 4; ++m)
                ASSERT_EQ(b.CanMove(m), m == only) << kName[m];
            EXPECT_EQ(search.Find(b, kLevels, HintSearch::LimitsForSide(side)).move, only);
            b = Turned(b);
            only = TurnedMove(only);
        }
    }
}

TEST(HintSearch, AnswersNoMoveOnALostBoardAndNeverAMoveThatChangesNothing) {
    HintSearch search;
    const BoardModel lost = Seen({{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 4}, {4, 2, 4, 2}});
    ASSERT_TRUE(lost.IsLost());
    EXPECT_EQ(search.Find(lost, kLevels, Quick()).move, -1);

    // Random boards of every size, some nearly full, some with values no merge makes.
    std::mt19937 g(4);
    for (int round = 0; round < 200; ++round) {
        const int side = BoardType::FromIndexOr4x4(round % 4).Side();
        BoardModel b(side);
        const int fill = static_cast<int>(g() % static_cast<unsigned>(side * side)) + 1;
        for (int k = 0; k < fill; ++k)
            b.cells[g() % b.cells.size()] = round % 10 == 9 && k == 0 ? 6 : 2 << (g() % 6);
        SCOPED_TRACE(::testing::PrintToString(b.cells));
        const int move = search.Find(b, kLevels, {3000, 0}).move;
        if (b.IsLost()) {
            EXPECT_EQ(move, -1);
            continue;
        }
        ASSERT_GE(move, 0);
        EXPECT_TRUE(b.CanMove(move)) << kName[move];
    }
}

TEST(HintSearch, FindsTheClearlyBestMove) {
    struct Case {
        const char* why;
        std::vector<std::vector<int>> rowsFromTop;
        int best;
    };
    const Case cases[] = {
        {"the two 1024s merge into the corner the big tiles keep to",
         {{2, 0, 0, 0}, {8, 4, 2, 0}, {64, 32, 16, 8}, {1024, 1024, 256, 128}},
         BoardModel::Left},
        {"the pair of 16s folds the ordered bottom row up toward its 64",
         {{0, 0, 0, 0}, {0, 0, 0, 2}, {4, 2, 0, 0}, {64, 32, 16, 16}},
         BoardModel::Left},
        {"the two 1024s stacked in a column merge down into the corner, not away from it",
         {{2, 0, 0, 0}, {8, 2, 0, 0}, {1024, 16, 4, 0}, {1024, 64, 32, 8}},
         BoardModel::Down},
    };
    HintSearch search;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const int move = search.Find(Seen(c.rowsFromTop), kLevels, Quick()).move;
        EXPECT_EQ(move, c.best) << (move >= 0 ? kName[move] : "none");
    }
}
