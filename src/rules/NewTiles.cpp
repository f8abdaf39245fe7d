/*
 * Turns bounded draws into placed tiles, returned for the caller to put on the board; each draw
 * advances the source, so adding, dropping or reordering one changes every later tile of a replay.
 */
#include "rules/NewTiles.h"

namespace {

std::int32_t Draw(NewTileSource& source, std::int32_t bound) {
    return static_cast<std::int32_t>(source.Below(static_cast<std::uint32_t>(bound)));
}

} // namespace

std::array<PlacedTile, 2> NewTiles::DrawFirstTiles(NewTileSource& source, BoardType type) {
    const std::int32_t squares = type.Squares();
    const std::int32_t first = Draw(source, squares);
    std::int32_t second = Draw(source, squares);
    // Needs a type of at least two squares, or this would never end.
    while (second == first)
        second = Draw(source, squares);
    const std::int32_t firstValue = values[static_cast<size_t>(Draw(source, 5))];
    const std::int32_t secondValue = values[static_cast<size_t>(Draw(source, 5))];
    return {PlacedTile{first, firstValue}, PlacedTile{second, secondValue}};
}

std::optional<PlacedTile> NewTiles::DrawNewTile(NewTileSource& source, const BoardModel& afterMove,
                                                std::int32_t scoreAtNewTile, BoardType type) {
    const int empty = afterMove.EmptyCount();
    if (empty == 0) return std::nullopt;
    const int count = BoardModel::NewTileCount(scoreAtNewTile, type.RandLevel());
    // Counts down over empty squares: with 3, 7 and 9 empty, a pick of 1 passes 3 and stops at 7.
    int pick = Draw(source, empty);
    std::int32_t square = 0;
    for (size_t k = 0; k < afterMove.cells.size(); ++k) {
        if (afterMove.cells[k] != 0) continue;
        if (pick-- == 0) {
            square = static_cast<std::int32_t>(k);
            break;
        }
    }
    // A count of 5 gives a 4 one time in five, 20 one in twenty.
    return PlacedTile{square, values[static_cast<size_t>(Draw(source, count))]};
}
