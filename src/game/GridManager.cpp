/*
 * Resolves the stored board type to a side length, then builds a centred grid of squares and
 * backgrounds from the tables for that type; Awake has to run before SetGrid, or the default
 * 4-square type is built.
 */
#include "game/GridManager.h"

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "static/StaticData.h"

void GridManager::Awake() {
    const std::optional<BoardType> known = BoardType::FromIndex(StaticData::state.boardType);
    if (!known) {
        // The store is checked on load; this only guards a field some later code wrote badly.
        eng::Log::Warn("grid: board type " + std::to_string(StaticData::state.boardType) + " is unknown, using 0");
    }
    // Index and side both come from the resolved type, not the stored number, so they still agree
    // after the fallback.
    boardType = known.value_or(BoardType::All()[0]);
    type = boardType.Index();
    length = boardType.Side();
    StaticData::state.boardSide = length;
}

// The type indexes four-row tables unchecked, so it must be 0 to 3.
void GridManager::SetGrid() {
    const auto t = static_cast<size_t>(type);
    const float f = firstCellPosition[t];
    const float d = distanceBetweenCells[t];
    const float size = cellSize[t];
    cellCoord = {f, d};
    textSize = gridFontSize[t];

    // Filled with nulls before the check below, so after its early return every entry exists but
    // is null.
    const auto n = static_cast<size_t>(length);
    Cell.assign(n, std::vector<eng::GameObject*>(n, nullptr));
    CellBG.assign(n, std::vector<eng::GameObject*>(n, nullptr));
    if (gameObject().childCount() < 2 || !CellTemplate || !CellBGTemplate) {
        eng::Log::Error("grid: the board needs two child containers and both templates");
        return;
    }
    // With type 0 and length 4, columns land at x = -189, -63, 63 and 189; row 0 gets the lowest
    // y.
    eng::GameObject* backgrounds = gameObject().child(0);
    eng::GameObject* squares = gameObject().child(1);
    for (std::int32_t row = 0; row < length; ++row) {
        for (std::int32_t column = 0; column < length; ++column) {
            const eng::Vec2 at{static_cast<float>(column) * d - f, static_cast<float>(row) * d - f};
            auto place = [&](eng::GameObject* o) {
                o->rect().SetAnchoredPosition(at);
                o->rect().SetSize(size, size);
                o->rect().SetLocalScale({1, 1, 1});
                return o;
            };
            const auto c = static_cast<size_t>(column), r = static_cast<size_t>(row);
            Cell[c][r] = place(eng::Instantiate(CellTemplate, squares));
            CellBG[c][r] = place(eng::Instantiate(CellBGTemplate, backgrounds));
        }
    }
}
