#include "rules/NewTileSource.h"

namespace {

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

} // namespace

SeededTileSource::SeededTileSource(std::uint64_t seed) : s_{} {
    // SplitMix64 spreads any seed, 0 included, over the four words of state.
    for (std::uint64_t& word : s_) {
        seed += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        word = z ^ (z >> 31);
    }
}

std::uint64_t SeededTileSource::Next() {
    const std::uint64_t result = RotateLeft(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = RotateLeft(s_[3], 45);
    return result;
}

std::uint32_t SeededTileSource::Below(std::uint32_t bound) {
    if (bound <= 1) return 0;
    // Values below 2^64 mod bound would make the low residues more likely: draw again.
    const std::uint64_t b = bound;
    const std::uint64_t reject = (0 - b) % b;
    std::uint64_t x = Next();
    while (x < reject)
        x = Next();
    return static_cast<std::uint32_t>(x % b);
}
