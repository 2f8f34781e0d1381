#pragma once

#include <vector>

#include "CMovePoint.h"
#include "base/Geometry.h"

namespace game {
namespace fishgame2d {

// Geometry and counting helpers of the path engine. Every step keeps the single- or double-precision
// arithmetic that the game's paths were made with, so built paths match point for point.
class MathAide {
public:
    // Direction of (x1, y1) seen from (x2, y2), counter-clockwise from +x, plus pi/2: [pi/2, 5pi/2).
    static float CalcAngle(float x1, float y1, float x2, float y2);
    static float CalcDistance(float x1, float y1, float x2, float y2);
    // n! in wrapping 32-bit arithmetic; 1 for n <= 0.
    static int Factorial(int n);
    // n! / (r! (n-r)!) in wrapping 32-bit arithmetic; 0 where the divisor wraps to 0.
    static int Combination(int n, int r);

    static void BuildBezier(const float* xs, const float* ys, int count, std::vector<CMovePoint>& out,
                            float spacing);
    static void BuildCircle(float centerX, float centerY, float radius, std::vector<CMovePoint>& out, int count);
    static void BuildArcPath(float centerX, float centerY, float radius, std::vector<CMovePoint>& out,
                             float startAngle, float sweep, int spacing, float radiusStep);
    static void BuildLinear(const float* xs, const float* ys, int count, std::vector<CMovePoint>& out, float step);
    static void BuildLinearVec2(const float* xs, const float* ys, int count, std::vector<cocos2d::Vec2>& out,
                                float step);
    // The offset turned counter-clockwise by angle and added to the point, then scaled per axis.
    static cocos2d::Vec2 RotateOffset(const cocos2d::Vec2& point, const cocos2d::Vec2& offset, float angle,
                                      float scaleX, float scaleY);
};

} // namespace fishgame2d
} // namespace game
