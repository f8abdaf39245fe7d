#include "rules/TileRule.h"

#include <bit>

TileRule::Points TileRule::PointsToBuild(std::int32_t tile) {
    if (!IsTile(tile)) return {};
    // A tile of 2^k made by merges brings 2^k plus what its two halves brought: (k - 1) * 2^k when
    // it goes back to 2s only, (k - 2) * 2^k when every 4 came as a new 4.
    const auto k = static_cast<std::int64_t>(std::countr_zero(static_cast<std::uint32_t>(tile)));
    const std::int64_t v = tile;
    return {k >= 2 ? (k - 2) * v : 0, (k - 1) * v};
}
