#pragma once
// What a tile can be, for every reader of boards and records alike: a power of two from 2 up to
// the largest tile the game holds. Two tiles of that largest value do not merge: their sum would
// not fit the 32-bit values the board, its saves and its records keep.

#include <cstdint>

// One tile put on a square: by chance after a move, or found there when a record began.
struct PlacedTile {
    std::int32_t square = 0; // its order: row * side + column, row 0 at the bottom
    std::int32_t value = 0;
    bool operator==(const PlacedTile&) const = default;
};

class TileRule {
public:
    TileRule() = delete;

    // The largest tile: 2^30.
    static constexpr std::int32_t largest = std::int32_t{1} << 30;
    static constexpr int largestExponent = 30;

    // A power of two from 2 to largest.
    [[nodiscard]] static constexpr bool IsTile(std::int64_t v) { return v >= 2 && v <= largest && (v & (v - 1)) == 0; }
    // Whether two equal tiles of this value merge (every tile below the largest).
    [[nodiscard]] static constexpr bool Merges(std::int32_t v) { return v < largest; }

    // The fewest and the most points a tile of this value brings to the score when it was built on
    // the board from new tiles of 2 and 4: every 4 that came as a 4, or every one made of two 2s.
    struct Points {
        std::int64_t least = 0;
        std::int64_t most = 0;
    };
    [[nodiscard]] static Points PointsToBuild(std::int32_t tile);
};
