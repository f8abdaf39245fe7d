#pragma once
// Square (i, j) of a board-shaped grid (column i, row j), indexed by the ints the game counts in.

#include <cstddef>

namespace test {

template <class Grid> decltype(auto) Square(Grid& grid, int i, int j) {
    return grid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
}

} // namespace test
