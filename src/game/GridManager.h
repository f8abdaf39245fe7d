#pragma once
// The board's geometry: the per-type tables (square positions and sizes, tile font sizes, the
// score thresholds of the new-tile odds) and the squares it builds on a centred grid.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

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
    // Score thresholds of the current type, in thousands of points.
    std::array<std::int32_t, 4> rand_level{};
    // The background objects, [column][row].
    std::vector<std::vector<eng::GameObject*>> CellBG;

    static constexpr std::array<float, 4> firstCellPosition{189.f, 202.13333f, 210.95238f, 222.05556f};
    static constexpr std::array<float, 4> distanceBetweenCells{126.f, 101.066666f, 84.38095f, 63.444443f};
    static constexpr std::array<float, 4> cellSize{118.f, 94.4f, 78.666664f, 59.f};
    static constexpr std::array<std::array<std::int32_t, 8>, 4> gridFontSize{{
        {60, 52, 44, 36, 31, 31, 31, 31},
        {50, 44, 36, 30, 25, 25, 25, 25},
        {42, 37, 30, 24, 21, 19, 19, 19},
        {32, 28, 23, 19, 16, 13, 12, 11},
    }};
    static constexpr std::array<std::array<std::int32_t, 4>, 4> gridRandLevel{{
        {5, 10, 20, 30},
        {15, 30, 60, 90},
        {25, 50, 100, 150},
        {50, 100, 200, 300},
    }};
    static constexpr std::array<std::int32_t, 4> sideLength{4, 5, 6, 8};

    std::int32_t length = 4;
    std::int32_t type = 0;

    // Reads the board type from StaticData and publishes its side length as _gridLength.
    void Awake() override;
    // Selects the table rows of the type and builds the squares and their backgrounds.
    void SetGrid();
    // Side length of a board type; types outside 0..3 read as type 0.
    [[nodiscard]] static std::int32_t LengthOfType(std::int32_t gridType);
};
