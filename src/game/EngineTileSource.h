#pragma once
// The everyday game's chance: the engine's generator, drawn exactly as the board always drew it,
// so that `--seed N` runs and their screenshots stay the same.

#include "rules/NewTileSource.h"

class EngineTileSource final : public NewTileSource {
public:
    // eng::Random::Range(0, bound).
    std::uint32_t Below(std::uint32_t bound) override;
};
