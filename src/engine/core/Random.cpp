/*
 * Draws all numbers from one std::mt19937, built and seeded on first use, so one Seed call fixes
 * the sequence both Range overloads share. It takes no lock, so calls must not overlap across
 * threads.
 */
#include "engine/core/Random.h"

#include <random>

namespace eng::Random {
namespace {

std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

void Seed(std::uint32_t seed) {
    Generator().seed(seed);
}

void SeedFromDevice() {
    Generator().seed(std::random_device{}());
}

int Range(int minInclusive, int maxExclusive) {
    // Returns before drawing, so an empty range leaves the sequence where it was.
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(Generator());
}

float Range(float minInclusive, float maxInclusive) {
    // Both ends reachable, unlike uniform_real_distribution.
    const double u = static_cast<double>(Generator()()) / static_cast<double>(std::mt19937::max());
    const double lo = static_cast<double>(minInclusive);
    return static_cast<float>(lo + (static_cast<double>(maxInclusive) - lo) * u);
}

} // namespace eng::Random
