// The plain board model: it must give exactly what the board controller's move cycle gives.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/BoardFixture.h"
#include "game/BoardModel.h"
#include "game/GridManager.h"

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

std::string RecordOf(const BoardModel& b) {
    std::string s;
    for (std::int32_t v : b.cells)
        s += std::to_string(v) + "-";
    return s + std::to_string(b.score);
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
        EXPECT_EQ(b.score, 1000 + c.total);
    }
}

TEST(BoardModel, AMoveThatChangesNothingLeavesTheBoardAsItWas) {
    BoardModel b = FromRows({{2, 4, 2, 4}, {4, 2, 4, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 50);
    const BoardModel before = b;
    for (int move : {0, 1, 2, 7, -1}) {
        EXPECT_FALSE(b.CanMove(move));
        EXPECT_FALSE(b.Apply(move).changed);
        EXPECT_EQ(b.cells, before.cells);
        EXPECT_EQ(b.score, 50);
    }
    EXPECT_TRUE(b.CanMove(BoardModel::Up));
    EXPECT_FALSE(b.IsLost());
    EXPECT_TRUE(FromRows({{2, 4}, {4, 2}}, 0).IsLost());
    EXPECT_FALSE(FromRows({{2, 4}, {2, 8}}, 0).IsLost());
}

namespace boardtest {

class ModelAgainstBoard : public BoardFixture {};

// Random boards of every type, some with damaged values, scores near the odds' thresholds: the
// model's move followed by the new tile drawn from the same generator state must leave the same
// record, best tile and score as the board screen's whole move cycle.
TEST_F(ModelAgainstBoard, MovesExactlyAsTheBoardScreenOnRandomBoardsOfEveryType) {
    std::mt19937 rng(99);
    Open();
    for (int type = 0; type < 4; ++type) {
        StaticData::state.boardType = type;
        Reload(""); // a fresh board of this type
        const int side = GridManager::sideLength[static_cast<size_t>(type)];
        const auto& levels = GridManager::gridRandLevel[static_cast<size_t>(type)];
        for (int round = 0; round < 40; ++round) {
            BoardModel b(side);
            const int fill = std::uniform_int_distribution<int>(1, side * side)(rng);
            for (int k = 0; k < fill; ++k) {
                const int e = std::uniform_int_distribution<int>(1, 5)(rng);
                // One board in eight carries a value no merge makes (a damaged record).
                b.cells[static_cast<size_t>(std::uniform_int_distribution<int>(0, side * side - 1)(rng))] =
                    round % 8 == 7 && k == 0 ? 3 : 1 << e;
            }
            const int level = levels[static_cast<size_t>(round % 4)] * 1000;
            b.score = level - std::uniform_int_distribution<int>(0, 40)(rng);
            b.biggest = b.Largest();
            const std::string before = RecordOf(b);
            // Laid straight onto the board between moves, as a loaded record would be.
            for (int order = 0; order < side * side; ++order) {
                const std::int32_t v = b.cells[static_cast<size_t>(order)];
                gm->thereIsCell[static_cast<size_t>(order % side)][static_cast<size_t>(order / side)] = v != 0;
                gm->CellToMoveMg[static_cast<size_t>(order % side)][static_cast<size_t>(order / side)]->UpdateCell(
                    v != 0, v);
            }
            gm->score = b.score;
            gm->biggest_cell_numb = b.biggest;
            ASSERT_EQ(gm->RegisterGrid(), before);
            ASSERT_EQ(gm->ToModel().cells, b.cells);

            const int move = std::uniform_int_distribution<int>(0, 3)(rng);
            SCOPED_TRACE(before + " move " + std::to_string(move));
            const BoardModel::MoveResult r = b.Apply(move);
            const std::uint32_t seed = static_cast<std::uint32_t>(rng());
            if (r.changed) {
                eng::Random::Seed(seed);
                const std::vector<int> empty = b.EmptyOrders();
                ASSERT_FALSE(empty.empty());
                const int square = empty[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(empty.size())))];
                const int count = BoardModel::NewTileCount(r.scoreAtNewTile, levels);
                b.cells[static_cast<size_t>(square)] = gm->rand_numb[static_cast<size_t>(eng::Random::Range(0, count))];
            }
            eng::Random::Seed(seed);
            gm->MoveCells(move);
            EXPECT_EQ(gm->isMoving, r.changed);
            for (int k = 0; k < 30 && gm->isMoving; ++k)
                te->Frames(1);
            EXPECT_EQ(gm->RegisterGrid(), RecordOf(b));
            EXPECT_EQ(gm->biggest_cell_numb, b.biggest);
        }
    }
}

} // namespace boardtest
