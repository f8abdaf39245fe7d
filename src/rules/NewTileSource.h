#pragma once
// Where a game's chance comes from: every square and value of a new tile is one draw of a number
// below a bound. The everyday game draws from the engine's generator; a ranked game draws from a
// SeededTileSource, whose draws anyone holding its seed can make again, on any platform.

#include <cstdint>

class NewTileSource {
public:
    virtual ~NewTileSource() = default;
    // A number uniform in [0, bound); bound >= 1 (a bound of 0 gives 0).
    virtual std::uint32_t Below(std::uint32_t bound) = 0;
};

// Draws that are the same on every compiler and standard library: xoshiro256** seeded through
// SplitMix64, with its own unbiased range reduction by rejection.
class SeededTileSource final : public NewTileSource {
public:
    explicit SeededTileSource(std::uint64_t seed);
    std::uint32_t Below(std::uint32_t bound) override;
    // The next 64 raw bits.
    std::uint64_t Next();

private:
    std::uint64_t s_[4];
};
