/*
 * Checks that reseeding the generator repeats a mixed run of int and float draws, and that draws
 * stay within their bounds. Each test seeds first, so its draws don't depend on what ran before.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(Random, SameSeedGivesTheSameRun) {
    const auto run = [] {
        eng::Random::Seed(1234);
        std::vector<float> values;
        for (int i = 0; i < 20; ++i) {
            values.push_back(static_cast<float>(eng::Random::Range(0, 16)));
            values.push_back(eng::Random::Range(-1.f, 1.f));
        }
        return values;
    };
    EXPECT_EQ(run(), run());
}

TEST(Random, RangesStayInsideTheirBoundsAndReachEveryValue) {
    eng::Random::Seed(7);
    std::array<int, 5> seen{};
    for (int i = 0; i < 2000; ++i) {
        const int v = eng::Random::Range(0, 5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        ++seen[static_cast<size_t>(v)];
    }
    // 2000 draws over 5 values average 400 each, so 300 leaves room for chance while still
    // catching a skewed spread.
    for (int count : seen)
        EXPECT_GT(count, 300);

    for (int i = 0; i < 2000; ++i) {
        const float f = eng::Random::Range(0.5f, 1.5f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 1.5f);
    }
    EXPECT_EQ(eng::Random::Range(3, 3), 3) << "an empty range gives its start";
    EXPECT_EQ(eng::Random::Range(2.f, 2.f), 2.f);
}

} // namespace
