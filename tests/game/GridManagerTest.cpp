// Board geometry as the real scene builds it.

#include <gtest/gtest.h>

#include "game/BoardFixture.h"
#include "game/GridManager.h"
#include "support/Square.h"

using boardtest::BoardFixture;

// Reloads the board for types 0, 1 and 3 in one open scene and compares the position, size, order
// and sibling layer of its squares with literal values.
class BoardGeometry : public BoardFixture {};

TEST_F(BoardGeometry, SquaresSitOnACentredGridOfTheTypesPitch) {
    Open();
    struct Case {
        int type;
        // Serves both axes, and its length is the expected side. Centre i is (i - (side - 1) / 2)
        // * pitch: for type 0, with a pitch of 126, i = 0 gives -1.5 * 126 = -189.
        std::vector<float> centres;
        float size;
    };
    const Case cases[] = {
        {0, {-189, -63, 63, 189}, 118},
        {1, {-202.13333f, -101.06667f, 0, 101.06667f, 202.13333f}, 94.4f},
        {3, {-222.05556f, -158.61111f, -95.16667f, -31.72222f, 31.72222f, 95.16667f, 158.61111f, 222.05556f}, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        // Set before the reload, which lays out the board for the type held here.
        StaticData::state.boardType = c.type;
        Reload("");
        const GridManager& grid = *gm->gm;
        const int side = static_cast<int>(c.centres.size());
        // Fatal on a mismatch, because the loops below index the squares by this side.
        ASSERT_EQ(StaticData::state.boardSide, side);
        ASSERT_EQ(static_cast<int>(grid.Cell.size()), side);
        for (int i = 0; i < side; ++i) {
            for (int j = 0; j < side; ++j) {
                for (eng::GameObject* o : {test::Square(grid.Cell, i, j), test::Square(grid.CellBG, i, j)}) {
                    EXPECT_NEAR(o->rect().anchoredPosition().x, c.centres[static_cast<size_t>(i)], 1e-3f);
                    EXPECT_NEAR(o->rect().anchoredPosition().y, c.centres[static_cast<size_t>(j)], 1e-3f);
                    EXPECT_FLOAT_EQ(o->rect().Size().x, c.size);
                }
                // Orders run along x first: on a side of 4, i = 1 and j = 2 give 9.
                EXPECT_EQ(test::Square(gm->CellToMoveMg, i, j)->order, j * side + i);
                EXPECT_EQ(test::Square(gm->CellToMoveMg, i, j)->position,
                          test::Square(grid.Cell, i, j)->rect().anchoredPosition());
            }
        }
        // Backgrounds are drawn below every square.
        EXPECT_LT(test::Square(grid.CellBG, 0, 0)->parent()->siblingIndex(),
                  test::Square(grid.Cell, 0, 0)->parent()->siblingIndex());
        EXPECT_EQ(grid.boardType, BoardType::FromIndex(c.type));
    }
}
