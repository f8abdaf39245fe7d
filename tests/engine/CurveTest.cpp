/*
 * Evaluates short keyed curves at, between and beyond their keys. A key gives its time, its value
 * and two tangents, and the tangents bend the segments between neighbours.
 */
#include "engine/core/Curve.h"

#include <gtest/gtest.h>

namespace {

TEST(Curve, HitsItsKeysAndClampsOutsideTheirRange) {
    const eng::Curve c{{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}};
    EXPECT_FLOAT_EQ(c.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 1.2f);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 1);
    // With flat tangents the middle of the first segment is halfway between 0 and 1.2, so about
    // 0.6.
    EXPECT_GT(c.Evaluate(0.25f), 0.4f);
    EXPECT_LT(c.Evaluate(0.25f), 0.8f);
}

TEST(Curve, HermiteTangentsShapeTheSegment) {
    // Straight line when the tangents equal the slope.
    const eng::Curve line{{0, 0, 1, 1}, {1, 1, 1, 1}};
    for (float t : {0.1f, 0.3f, 0.7f})
        EXPECT_NEAR(line.Evaluate(t), t, 1e-5);
    EXPECT_NEAR(eng::Curve::EaseInOut().Evaluate(0.5f), 0.5f, 1e-5);
    EXPECT_LT(eng::Curve::EaseInOut().Evaluate(0.1f), 0.1f) << "slow start";
    EXPECT_FLOAT_EQ(eng::Curve{}.Evaluate(0.5f), 0) << "an empty curve is flat";
}

} // namespace
