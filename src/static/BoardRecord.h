#pragma once
// The board record string: one field per square, the bottom row first and each row from the left,
// then the score, all joined by "-" ("2-0-0-0-4-0-0-0-0-0-0-0-0-0-0-0-4"). The board's size is not
// in the text: the board type it is saved under gives it.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class BoardRecord {
public:
    BoardRecord() = delete;

    struct Board {
        std::vector<std::int32_t> squares; // by order; 0 for an empty square
        std::int32_t score = 0;
    };

    // Reads a record strictly: exactly side * side squares, each "0" or a tile (TileRule::IsTile)
    // in plain decimal digits, at least one tile, then the score, a non-negative 32-bit
    // integer. Anything else is a damaged record and gives nothing.
    [[nodiscard]] static std::optional<Board> Read(std::string_view text, int side);
};
