#pragma once
// Tile pictures drawn from the board's own shapes: the "TESK" wordmark set in tiles, and small
// example boards for the tutorial. Colours come from the classic theme so they read as tiles.

#include <span>
#include <string>

#include "engine/core/Math.h"

namespace eng {
class GameObject;
}

namespace tileart {

// The word set in tiles of side `tile`, centred at pos; one child per letter.
eng::GameObject* Wordmark(eng::GameObject* parent, const std::string& name, eng::Vec2 pos, float tile);

// A 4x4 board of side `side` centred at pos; values row by row from the top, 0 for an empty square.
eng::GameObject* ExampleBoard(eng::GameObject* parent, const std::string& name, eng::Vec2 pos, float side,
                              std::span<const int, 16> values);

// Colour of a tile of that value in the classic theme (2 .. 2^30), and of the number on it.
[[nodiscard]] eng::Color TileColor(int value);
[[nodiscard]] eng::Color NumberColor(int value);

} // namespace tileart
