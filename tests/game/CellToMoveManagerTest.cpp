// How a tile paints itself and pops.

#include <gtest/gtest.h>

#include "engine/widgets/Text.h"
#include "game/BoardFixture.h"
#include "game/CellToMoveManager.h"
#include "game/GridManager.h"

using boardtest::BoardFixture;
using boardtest::Record;

TEST(TilePaint, ColourTextColourAndFontFollowTheValue) {
    StaticData::state.cellColorCount = 30;
    // A power of two maps to its exponent less one: 1024 is 2^10, so 9. With 30 colours, 2^30
    // lands on the last index, 29, and values that are no tile (3, 6, 0) must land there too.
    const std::pair<int, int> colours[] = {{2, 0}, {4, 1}, {1024, 9}, {1 << 30, 29}, {3, 29}, {6, 29}, {0, 29}};
    for (auto [v, k] : colours)
        EXPECT_EQ(CellToMoveManager::ColorIndexFor(v), k) << v;
    EXPECT_EQ(CellToMoveManager::TextColorIndexFor(2), 0);
    EXPECT_EQ(CellToMoveManager::TextColorIndexFor(4), 0);
    EXPECT_EQ(CellToMoveManager::TextColorIndexFor(8), 1);
    const auto& classic = GridManager::gridFontSize[0];
    const auto& huge = GridManager::gridFontSize[3];
    // A row has eight sizes, so even the ten digits of 2^30 must give a column from 0 to 7.
    const std::tuple<const std::array<std::int32_t, 8>*, int, int> fonts[] = {
        {&classic, 64, 60},  {&classic, 128, 52},  {&classic, 1024, 44},  {&classic, 16384, 36},
        {&huge, 131072, 28}, {&huge, 1 << 30, 28}, {&huge, 99999999, 28}, {&huge, 2, 32},
    };
    for (auto [row, v, size] : fonts)
        EXPECT_EQ((*row)[static_cast<size_t>(CellToMoveManager::FontColumnFor(v))], size) << v;
}

class TileView : public BoardFixture {};

TEST_F(TileView, APopEndsAtScaleOneWhateverTheCurve) {
    Open();
    Reload(Record({{0, 4, 0, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0));
    // The second curve ends at 0.7, so a final scale of one cannot come from its last key.
    for (eng::Curve curve : {gm->bounce, eng::Curve{{0, 0.3f, 0, 0}, {1, 0.7f, 0, 0}}}) {
        gm->bounce = curve;
        CellToMoveManager* tile = gm->CellToMoveMg[1][0];
        // Set by hand, since no move pass runs here to flag the tile.
        tile->doAnim = true;
        tile->DoubleUpNumber();
        EXPECT_GT(tile->gameObject().rect().localScale().x, 1.f - 1e-6f);
        te->Frames(6);
        EXPECT_EQ(tile->gameObject().rect().localScale(), (eng::Vec3{1, 1, 1}));
        EXPECT_EQ(tile->text->text(), std::to_string(tile->number));
    }
    // The board is not reloaded between curves, so the doublings add up: 4, 8, 16.
    EXPECT_EQ(gm->CellToMoveMg[1][0]->number, 16);
    // The view only shows: the score is the model's.
    EXPECT_EQ(gm->Score(), 0);
    EXPECT_EQ(gm->model.score, 0);
}
