#pragma once
// The board's geometry: the per-type screen tables (square positions and sizes, tile font sizes)
// and the squares it builds on a centred grid. What else differs by type is BoardType's.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "rules/BoardType.h"

class GridManager : public eng::Component {
public:
    // One board square; child 0 carries the tile view, child 1 the static copy (scene setting).
    eng::Template CellTemplate;
    // The background of one square (scene setting).
    eng::Template CellBGTemplate;
    // The square objects, [column][row].
    std::vector<std::vector<eng::GameObject*>> Cell;
    // [0] first-square offset f, [1] square pitch d of the current type.
    std::array<float, 2> cellCoord{};
    // Tile font sizes of the current type, by number of digits.
    std::array<std::int32_t, 8> textSize{};
    // The background objects, [column][row].
    std::vector<std::vector<eng::GameObject*>> CellBG;

    static constexpr std::array<float, 4> firstCellPosition{189.f, 202.13333f, 210.95238f, 222.05556f};
    static constexpr std::array<float, 4> distanceBetweenCells{126.f, 101.066666f, 84.38095f, 63.444443f};
    static constexpr std::array<float, 4> cellSize{118.f, 94.4f, 78.666664f, 59.f};
    static constexpr std::array<std::array<std::int32_t, 8>, 4> gridFontSize{{
        {60, 52, 44, 36, 31, 31, 31, 31},
        {50, 44, 36, 30, 25, 25, 25, 25},
        {42, 37, 30, 24, 21, 19, 19, 19},
        {32, 28, 28, 28, 28, 28, 28, 28},
    }};

    BoardType boardType = BoardType::All()[0];
    std::int32_t length = 4;
    std::int32_t type = 0;

    // Reads the board type from the process state and publishes its side length there.
    void Awake() override;
    // Selects the table rows of the type and builds the squares and their backgrounds.
    void SetGrid();
};
