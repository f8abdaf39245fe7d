#include "game/EngineTileSource.h"

#include "engine/core/Random.h"

std::uint32_t EngineTileSource::Below(std::uint32_t bound) {
    // Every bound goes to the generator, 1 included: a range of one value still takes a number from
    // it, and skipping that would shift every later draw.
    return static_cast<std::uint32_t>(eng::Random::Range(0, static_cast<int>(bound)));
}
