#pragma once
// The game's one random generator (std::mt19937), seeded from std::random_device unless a seed
// is given (--seed N makes a run repeatable).

#include <cstdint>

namespace eng::Random {

// Makes the following numbers repeatable.
void Seed(std::uint32_t seed);
// Seeds from std::random_device (the default at start).
void SeedFromDevice();
// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);
// Uniform real in [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);

} // namespace eng::Random
