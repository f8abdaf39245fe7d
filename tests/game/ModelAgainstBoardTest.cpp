// The board screen's whole move cycle, played out on the views over its timed phases, must leave
// on screen exactly the board the rules' model gives.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/BoardFixture.h"
#include "game/GridManager.h"
#include "rules/BoardModel.h"
#include "rules/NewTiles.h"

namespace {

std::string RecordOf(const BoardModel& b) {
    std::string s;
    for (std::int32_t v : b.cells)
        s += std::to_string(v) + "-";
    return s + std::to_string(b.score);
}

} // namespace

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
        const int side = BoardType::FromIndexOr4x4(type).Side();
        const auto& levels = BoardType::FromIndexOr4x4(type).RandLevel();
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
            gm->LayOut(b);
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
                b.cells[static_cast<size_t>(square)] =
                    NewTiles::values[static_cast<size_t>(eng::Random::Range(0, count))];
            }
            eng::Random::Seed(seed);
            gm->MoveCells(move);
            EXPECT_EQ(gm->isMoving, r.changed);
            for (int k = 0; k < 30 && gm->isMoving; ++k)
                te->Frames(1);
            EXPECT_EQ(gm->RegisterGrid(), RecordOf(b));
            EXPECT_EQ(gm->model.biggest, b.biggest);
            // At rest every view shows its square of the model, and nothing else.
            for (int order = 0; order < side * side; ++order) {
                const std::int32_t v = b.cells[static_cast<size_t>(order)];
                EXPECT_EQ(Value(order % side, order / side), v) << "square " << order;
            }
            EXPECT_EQ(gm->Score(), b.score);
        }
    }
}

} // namespace boardtest
