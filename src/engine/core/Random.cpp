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
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(Generator());
}

float Range(float minInclusive, float maxInclusive) {
    // Both ends reachable, unlike uniform_real_distribution.
    const double u = static_cast<double>(Generator()()) / static_cast<double>(std::mt19937::max());
    return static_cast<float>(minInclusive + (static_cast<double>(maxInclusive) - minInclusive) * u);
}

} // namespace eng::Random
