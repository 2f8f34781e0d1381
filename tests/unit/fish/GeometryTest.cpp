/*
 * Checks MathAide's angle, distance, factorial, combination and path builders against small
 * hand-worked cases. Several tests compare floats bit for bit with EXPECT_EQ, so the exact
 * rounding of the results is pinned. Other loops run wide argument ranges only so that sanitizers
 * can catch a fault. The cases also fix which builders replace the output vector (Bezier, the
 * linear ones) and which append to it (the circle).
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathAide.h"

using game::fishgame2d::MathAide;

namespace {

constexpr double kPi = 3.141592653589793;

} // namespace

TEST(MathAide, CalcAngleIsTheDirectionPlusAQuarterTurn) {
    struct Case {
        float x1, y1, x2, y2;
        float expected;
    };
    // Directions run from the second point to the first: (1,0) from the origin gives π/2, and
    // straight down gives 2π rather than 0; (3,7) minus (2,6) is (1,1), a 45° direction plus a
    // quarter turn.
    const Case cases[] = {
        {1, 0, 0, 0, static_cast<float>(kPi / 2)},      {0, 1, 0, 0, static_cast<float>(kPi)},
        {-1, 0, 0, 0, static_cast<float>(3 * kPi / 2)}, {0, -1, 0, 0, static_cast<float>(2 * kPi)},
        {5, 5, 5, 5, 0},                                 {3, 7, 2, 6, static_cast<float>(kPi / 4 + kPi / 2)},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(MathAide::CalcAngle(c.x1, c.y1, c.x2, c.y2), c.expected) << c.x1 << "," << c.y1;
    }
    // Exact bit checks: the float nearest π/2, and an exact 0 for coincident points.
    EXPECT_EQ(MathAide::CalcAngle(1, 0, 0, 0), 1.5707963705062866f);
    EXPECT_EQ(MathAide::CalcAngle(5, 5, 5, 5), 0.0f);
}

TEST(MathAide, CalcDistance) {
    EXPECT_EQ(MathAide::CalcDistance(3, 4, 0, 0), 5.0f);
    EXPECT_EQ(MathAide::CalcDistance(-3, -4, 0, 0), 5.0f);
}

TEST(MathAide, FactorialWrapsIn32Bits) {
    // Zero and negative n give 1. From 34 on the result is 0: 34! holds 17+8+4+2+1 = 32 factors of
    // two, so 2^32 divides it.
    const std::pair<int, int> cases[] = {
        {0, 1}, {-5, 1}, {1, 1}, {5, 120}, {12, 479001600},
        {13, static_cast<int>(6227020800LL % 4294967296LL)}, // 13! modulo 2^32 = 1932053504
        {34, 0}, {100000, 0},
        // The largest n ends at once (the product is 0 from 34 on) and never overflows the counter.
        {2147483647, 0}, {-2147483647 - 1, 1},
    };
    for (const auto& [n, expected] : cases) EXPECT_EQ(MathAide::Factorial(n), expected) << n;
}

TEST(MathAide, CombinationNeverFaults) {
    struct Case {
        int n, r, expected;
    };
    // The expected values match n!/(r!·(n−r)!) built from the wrapped factorials with integer
    // division. For example, (12,6) gives 479001600/(720·720) = 924, and (-1,5) gives 1/(120·1) =
    // 0, since a negative n gives 1.
    const Case cases[] = {
        {5, 2, 10}, {12, 6, 924}, {2, 3, 0}, {-1, 1, 1}, {-1, 5, 0}, {-1, -5, 0}, {0, 0, 1}, {12, 12, 1},
        // 34! wraps to 0: the divisor is 0 and the answer is 0.
        {34, 0, 0}, {40, 20, 0},
        // n - r wraps in 32 bits instead of overflowing.
        {-2147483647 - 1, 1, 0}, {2147483647, -1, 0}, {0, -2147483647 - 1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(MathAide::Combination(c.n, c.r), c.expected) << c.n << " " << c.r;
    // Any pair: never a trap (UndefinedBehaviorSanitizer watches the division).
    for (int n = -3; n < 70; ++n) {
        for (int r = -3; r < 70; ++r) MathAide::Combination(n, r);
    }
}

TEST(MathAide, BezierSamples99902PointsShortOfTheLastControlPoint) {
    const float xs[] = {0, 5, 10};
    const float ys[] = {0, 0, 0};
    // Filled in advance with (7,7,7) so the test can tell whether a call touched the vector: two
    // control points leave it as it was, while three replace it entirely.
    std::vector<CMovePoint> out(3, CMovePoint(7, 7, 7));
    MathAide::BuildBezier(xs, ys, 2, out, 0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].x, 7);
    MathAide::BuildBezier(xs, ys, 3, out, 0);
    ASSERT_EQ(out.size(), 99902u);
    EXPECT_EQ(out[0].x, 0);
    EXPECT_EQ(out[0].y, 0);
    // The first sample's heading is pinned at exactly 1.0, unlike the 0 of every later sample on
    // this flat curve.
    EXPECT_EQ(out[0].angle, 1.0f);
    for (std::size_t i = 1; i < out.size(); ++i) {
        ASSERT_EQ(out[i].y, 0) << i;
        ASSERT_EQ(out[i].angle, 0) << i;
        ASSERT_GT(out[i].x, out[i - 1].x) << i;
    }
    // With controls 0, 5 and 10 the quadratic curve is x = 10t, so the last x shows that the last
    // sampled t falls just under 1 and the final control point is never emitted.
    EXPECT_LT(out.back().x, 10);
    EXPECT_NEAR(out.back().x, 10 * 0.9999988079071045, 1e-4);
}

TEST(MathAide, BezierSpacingDropsCloseSamplesAndAnglesFollowTheCurve) {
    const float xs[] = {0, 0, 10};
    const float ys[] = {0, 10, 10};
    std::vector<CMovePoint> out;
    // Spacing 1 keeps only samples at least 1 apart, which leaves 11 to 19 points on this curve
    // from (0,0) through (0,10) to (10,10); its heading turns from straight up (π/2) to the right
    // (0).
    MathAide::BuildBezier(xs, ys, 3, out, 1.0f);
    ASSERT_GT(out.size(), 10u);
    EXPECT_LT(out.size(), 20u);
    for (std::size_t i = 1; i < out.size(); ++i) {
        EXPECT_GE(MathAide::CalcDistance(out[i].x, out[i].y, out[i - 1].x, out[i - 1].y), 1.0f);
        EXPECT_GE(out[i].angle, 0);
        EXPECT_LE(out[i].angle, static_cast<float>(kPi / 2));
    }
    // Control points going down give negative headings; 40 control points keep their wrapped
    // weights and still end.
    const float downY[] = {10, 0, 0};
    MathAide::BuildBezier(xs, downY, 3, out, 1.0f);
    EXPECT_LT(out[1].angle, 0);
    std::vector<float> many(40, 1.0f);
    // All 40 controls sit at (1,1), so the curve is a single point; at least one sample must still
    // come out.
    MathAide::BuildBezier(many.data(), many.data(), 40, out, 1000.0f);
    EXPECT_GE(out.size(), 1u);
}

TEST(MathAide, CircleAppendsCountPointsWithTheAngularStep) {
    // One point already present: BuildCircle appends, so 4 more make 5.
    std::vector<CMovePoint> out(1);
    MathAide::BuildCircle(0, 0, 2, out, 4);
    ASSERT_EQ(out.size(), 5u);
    // Steps of 2π/4 from angle 0 on radius 2; each point's angle field holds that step, π/2.
    const float expected[][2] = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[static_cast<std::size_t>(i + 1)].x, expected[i][0], 1e-6) << i;
        EXPECT_NEAR(out[static_cast<std::size_t>(i + 1)].y, expected[i][1], 1e-6) << i;
        EXPECT_EQ(out[static_cast<std::size_t>(i + 1)].angle, static_cast<float>(kPi / 2));
    }
    // Zero radius or zero count append nothing, leaving the size at 5.
    MathAide::BuildCircle(0, 0, 0, out, 4);
    MathAide::BuildCircle(0, 0, 2, out, 0);
    EXPECT_EQ(out.size(), 5u);
}

TEST(MathAide, ArcPathCountsPointsFromTheFullCircle) {
    const float pi = static_cast<float>(kPi);
    std::vector<CMovePoint> out;
    // Radius 10 around the origin, from angle 0 over a half turn: the first point is (10,0) with
    // heading π/2 and the next lies above the x axis, so a positive span turns counterclockwise.
    MathAide::BuildArcPath(0, 0, 10, out, 0, pi, 1, 0);
    ASSERT_EQ(out.size(), 31u);
    EXPECT_EQ(out[0].x, 10);
    EXPECT_EQ(out[0].y, 0);
    EXPECT_EQ(out[0].angle, static_cast<float>(kPi / 2));
    EXPECT_GT(out[1].y, 0);
    std::vector<CMovePoint> zeroSpacing;
    // Spacing 0 yields the same 31 points, so here the count does not come from the spacing.
    MathAide::BuildArcPath(0, 0, 10, zeroSpacing, 0, pi, 0, 0);
    EXPECT_EQ(zeroSpacing.size(), 31u);
    std::vector<CMovePoint> backwards;
    // A negative span walks clockwise, below the x axis.
    MathAide::BuildArcPath(0, 0, 10, backwards, 0, -pi, 1, 0);
    ASSERT_EQ(backwards.size(), 31u);
    EXPECT_LT(backwards[1].y, 0);
    // A spiral: the radius grows by the step after each point.
    std::vector<CMovePoint> spiral;
    // With a radius step of 1, the point at index 5 lies 10 + 5·1 = 15 from the center.
    MathAide::BuildArcPath(0, 0, 10, spiral, 0, pi, 1, 1);
    EXPECT_NEAR(MathAide::CalcDistance(spiral[5].x, spiral[5].y, 0, 0), 15, 1e-4);
    std::vector<CMovePoint> none;
    // No span, radius 0 or radius 0.1: none of them appends a point.
    MathAide::BuildArcPath(0, 0, 10, none, 0, 0, 1, 0);
    MathAide::BuildArcPath(0, 0, 0, none, 0, pi, 1, 0);
    MathAide::BuildArcPath(0, 0, 0.1f, none, 0, pi, 1, 0);
    EXPECT_TRUE(none.empty());
}

TEST(MathAide, LinearStepsAlongTheLineAndEndsOnTheLastPoint) {
    const float xs[] = {0, 99, 10};
    const float ys[] = {0, 99, 0};
    std::vector<CMovePoint> out(2);
    // Only the first and last points count, so the middle (99,99) is ignored. The line from (0,0)
    // to (10,0) in steps of 3 gives 0, 3, 6 and 9, then the end point 10, and the two earlier
    // entries are replaced.
    MathAide::BuildLinear(xs, ys, 3, out, 3);
    ASSERT_EQ(out.size(), 5u);
    const float expectedX[] = {0, 3, 6, 9, 10};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(out[i].x, expectedX[i]) << i;
        // The heading of this rightward line is pinned bit for bit as a tiny nonzero value, not an
        // exact 0.
        EXPECT_EQ(out[i].angle, 4.371139e-8f) << i;
    }
    EXPECT_EQ(out.back().x, 10);
    EXPECT_EQ(out.back().y, 0);
    const float downX[] = {0, 0};
    const float downY[] = {0, -10};
    MathAide::BuildLinear(downX, downY, 2, out, 3);
    // Straight down gives the float nearest 3π/2.
    EXPECT_EQ(out[0].angle, 4.712389f);
    EXPECT_EQ(out.back().y, -10);
    // Degenerate lines leave the output empty.
    for (float step : {0.0f, -1.0f}) {
        MathAide::BuildLinear(xs, ys, 3, out, step);
        EXPECT_TRUE(out.empty());
    }
    const float same[] = {4, 4};
    out.resize(3);
    // Start equal to end, and a single control point, also clear the output.
    MathAide::BuildLinear(same, same, 2, out, 1);
    EXPECT_TRUE(out.empty());
    out.resize(3);
    MathAide::BuildLinear(xs, ys, 1, out, 1);
    EXPECT_TRUE(out.empty());
}

TEST(MathAide, LinearVec2StepsPerAxis) {
    const float xs[] = {10, 0};
    const float ys[] = {0, 0};
    std::vector<cocos2d::Vec2> out;
    MathAide::BuildLinearVec2(xs, ys, 2, out, 3);
    // From (10,0) to (0,0) by 3: 10, 7, 4 and 1, then the end point exactly.
    ASSERT_EQ(out.size(), 5u);
    const float expectedX[] = {10, 7, 4, 1, 0};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(out[i].x, expectedX[i]) << i;
    EXPECT_EQ(out.back(), cocos2d::Vec2(0, 0));
    const float dx[] = {0, 6};
    const float dy[] = {0, 8};
    // The line from (0,0) to (6,8) has length 10, so a step of 5 lands halfway on (3,4), then the
    // end point.
    MathAide::BuildLinearVec2(dx, dy, 2, out, 5);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[1].x, 3, 1e-5);
    EXPECT_NEAR(out[1].y, 4, 1e-5);
    MathAide::BuildLinearVec2(dx, dy, 2, out, 0);
    EXPECT_TRUE(out.empty());
}

TEST(MathAide, RotateOffsetTurnsCounterClockwiseThenScales) {
    const cocos2d::Vec2 turned = MathAide::RotateOffset({0, 0}, {1, 0}, static_cast<float>(kPi / 2), 1, 1);
    EXPECT_NEAR(turned.x, 0, 1e-6);
    EXPECT_NEAR(turned.y, 1, 1e-6);
    // A zero offset leaves only the base point, scaled per axis: (1,1) by (2,3) gives (2,3).
    const cocos2d::Vec2 zero = MathAide::RotateOffset({1, 1}, {0, 0}, 1.0f, 2, 3);
    EXPECT_EQ(zero, cocos2d::Vec2(2, 3));
    // With no turn, the offset (2,0) is added to (1,1), giving (3,1).
    const cocos2d::Vec2 straight = MathAide::RotateOffset({1, 1}, {2, 0}, 0, 1, 1);
    EXPECT_NEAR(straight.x, 3, 1e-6);
    EXPECT_NEAR(straight.y, 1, 1e-6);
}
