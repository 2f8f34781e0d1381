/*
 * Numeric helpers for fish paths: angles and distances between points, factorials and binomial
 * coefficients in wrapping 32-bit arithmetic, and builders that fill CMovePoint lists along a
 * Bézier curve, a circle, an arc or spiral, or a straight line, plus a Vec2 line and an offset
 * rotation. Transcendental functions run in double through small wrappers and are rounded to float
 * after each call. BuildBezier, BuildLinear and BuildLinearVec2 clear out before filling it;
 * BuildCircle and BuildArcPath only append to it.
 */
#include "MathAide.h"

#include <cmath>
#include <cstdint>

#include "Int32Truncate.h"

namespace game {
namespace fishgame2d {

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;

float Sqrt(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }
float Acos(float v) { return static_cast<float>(std::acos(static_cast<double>(v))); }
float Cos(float v) { return static_cast<float>(std::cos(static_cast<double>(v))); }
float Sin(float v) { return static_cast<float>(std::sin(static_cast<double>(v))); }

// A power in single precision: exponent 0 is 1, 2 a float square, any other goes through pow in double.
float Power(float base, int exponent) {
    // Exponent 2 is squared in float rather than through double pow, so its rounding differs from
    // the other exponents.
    if (exponent == 0) return 1.0f;
    if (exponent == 2) return base * base;
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

// Multiplying as unsigned wraps modulo 2^32 without signed overflow. For example, 13! = 6227020800
// wraps to 1932053504.
std::int32_t WrapMultiply(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

} // namespace

float MathAide::CalcAngle(float x1, float y1, float x2, float y2) {
    const float dx = x1 - x2;
    const float dy = y1 - y2;
    const float distance = Sqrt(dy * dy + dx * dx);
    // Coincident points would otherwise divide by zero.
    if (distance == 0) return 0;
    float angle = Acos(dx / distance);
    // acos gives 0..pi, so when the first point lies below the second the angle is mirrored into
    // pi..2pi. For example, (0,-1) seen from the origin gives acos(0) = pi/2, mirrored to 3pi/2,
    // then 2pi after adding pi/2.
    if (y2 > y1) angle = static_cast<float>(kTwoPi - angle);
    return static_cast<float>(angle + kHalfPi);
}

float MathAide::CalcDistance(float x1, float y1, float x2, float y2) {
    const float dx = x1 - x2;
    const float dy = y1 - y2;
    return Sqrt(dy * dy + dx * dx);
}

int MathAide::Factorial(int n) {
    std::int32_t result = 1;
    // From 34! on the product holds 2^32 and stays 0; stopping there also ends the loop for any n.
    for (std::int32_t i = 2; i <= n && result != 0; ++i) result = WrapMultiply(result, i);
    return result;
}

int MathAide::Combination(int n, int r) {
    const std::int32_t numerator = Factorial(n);
    // The subtraction is done as unsigned so that a far-apart n and r cannot overflow a signed
    // int.
    const auto difference = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) - static_cast<std::uint32_t>(r));
    const std::int32_t divisor = WrapMultiply(Factorial(r), Factorial(difference));
    // The wrapped divisor may be 0 (from 34! on) or -1 under INT_MIN: both would trap.
    if (divisor == 0) return 0;
    // Dividing by -1 is the same as negating. Negating as unsigned makes INT_MIN wrap to itself
    // instead of trapping.
    if (divisor == -1) return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(numerator));
    return numerator / divisor;
}

void MathAide::BuildBezier(const float* xs, const float* ys, int count, std::vector<CMovePoint>& out,
                           float spacing) {
    // With fewer than three control points, out is left untouched, not cleared.
    if (count < 3) return;
    out.clear();
    const int n = count - 1;
    std::vector<float> coefficients(static_cast<std::size_t>(count));
    // These are the Bernstein coefficients C(n,i); for example, four control points give 1, 3, 3,
    // 1.
    for (int i = 0; i <= n; ++i) coefficients[static_cast<std::size_t>(i)] = static_cast<float>(Combination(n, i));
    float px = 0, py = 0;
    // t advances by 1e-5 in float, giving roughly 100000 samples. A sample is kept only if it lies
    // at least spacing away from the last kept point; skipped samples leave px and py unchanged.
    for (float t = 0; t < 1; t += 0.00001f) {
        float x = 0, y = 0;
        for (int i = 0; i <= n; ++i) {
            const float weight =
                coefficients[static_cast<std::size_t>(i)] * (Power(1 - t, n - i) * Power(t, i));
            x += xs[i] * weight;
            y += ys[i] * weight;
        }
        // The first point's angle is 1.0. Later points get the direction from the previous kept
        // point in radians, with acos negated when moving down, so the value lies in -pi..pi.
        float angle = 1.0f;
        if (!out.empty()) {
            const float distance = CalcDistance(x, y, px, py);
            if (distance < spacing) continue;
            if (distance != 0) {
                angle = Acos((x - px) / distance);
                if (y - py < 0) angle = -angle;
            }
        }
        out.emplace_back(x, y, angle);
        px = x;
        py = y;
    }
}

void MathAide::BuildCircle(float centerX, float centerY, float radius, std::vector<CMovePoint>& out, int count) {
    if (count <= 0 || radius == 0) return;
    const float step = static_cast<float>(kTwoPi / count);
    for (int i = 0; i < count; ++i) {
        const float a = static_cast<float>(i) * step;
        // Each point stores the angular step between points in its angle field.
        out.emplace_back(Cos(a) * radius + centerX, Sin(a) * radius + centerY, step);
    }
}

void MathAide::BuildArcPath(float centerX, float centerY, float radius, std::vector<CMovePoint>& out,
                            float startAngle, float sweep, int spacing, float radiusStep) {
    if (sweep == 0 || radius == 0) return;
    const int s = spacing < 1 ? 1 : spacing;
    // Example: radius 100 and spacing 10 give n = trunc(628.3 / 10) = 62. A sweep of pi then gives
    // count = trunc(62 * pi / 2pi) = 31 points, each 2pi/62 apart.
    const int n = TruncateToInt32(static_cast<double>(radius) * kTwoPi / s);
    const float sweepSize = std::fabs(sweep);
    const int count = TruncateToInt32(static_cast<double>(static_cast<float>(n) * sweepSize) / kTwoPi);
    if (count <= 0) return;
    // sweep / |sweep| is +1 or -1, so the step runs in the direction of sweep's sign.
    const float step = static_cast<float>(kTwoPi / n * sweep / sweepSize);
    float r = radius;
    for (int i = 0; i < count; ++i) {
        const float a = static_cast<float>(i) * step + startAngle;
        const float x = Cos(a) * r + centerX;
        const float y = Sin(a) * r + centerY;
        float heading;
        if (i == 0) {
            // The first heading is the tangent a + pi/2. Later headings come from the chord back
            // to the previously built point.
            heading = static_cast<float>(a + kHalfPi);
        } else {
            const CMovePoint& previous = out.back();
            heading = static_cast<float>(CalcAngle(previous.x, previous.y, x, y) + kHalfPi);
        }
        out.emplace_back(x, y, heading);
        // A nonzero radiusStep changes the radius after each point, which turns the arc into a
        // spiral.
        r = r + radiusStep;
    }
}

void MathAide::BuildLinear(const float* xs, const float* ys, int count, std::vector<CMovePoint>& out, float step) {
    out.clear();
    // out is cleared even when these checks reject the input. Only the first and last points are
    // used; any points between them are ignored.
    if (count < 2 || step <= 0) return;
    const float x0 = xs[0], y0 = ys[0];
    const float x1 = xs[count - 1], y1 = ys[count - 1];
    const float total = CalcDistance(x0, y0, x1, y1);
    // Also stops a NaN length, which no step would ever reach.
    if (!(total > 0)) return;
    // CalcAngle minus pi/2 is the direction of the end as seen from the start, in 0..2pi.
    const float heading = static_cast<float>(CalcAngle(x1, y1, x0, y0) - kHalfPi);
    out.emplace_back(x0, y0, heading);
    const float c = Cos(heading);
    const float s = Sin(heading);
    for (;;) {
        // Each position is the point count times step rather than a running sum, so float error
        // does not build up. The loop stops at the first point at or past the end.
        const float w = static_cast<float>(out.size()) * step;
        const float x = w * c + x0;
        const float y = w * s + y0;
        out.emplace_back(x, y, heading);
        if (CalcDistance(x, y, x0, y0) >= total) break;
    }
    // The last point can overshoot by up to one step, so it is moved onto the end exactly. For
    // example, a total of 25 with step 10 gives 0, 10, 20, 30, and 30 becomes 25.
    out.back().x = x1;
    out.back().y = y1;
}

void MathAide::BuildLinearVec2(const float* xs, const float* ys, int count, std::vector<cocos2d::Vec2>& out,
                               float step) {
    out.clear();
    if (count < 2 || step <= 0) return;
    const float x0 = xs[0], y0 = ys[0];
    const float x1 = xs[count - 1], y1 = ys[count - 1];
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float total = Sqrt(dy * dy + dx * dx);
    if (!(total > 0)) return;
    // This is the run's angle from the vertical. Its sine and cosine are |dx| and |dy| per unit of
    // length, and comparing the ends gives each axis its sign.
    const float a = Acos(std::fabs(dy) / total);
    const float sa = Sin(a);
    const float ca = Cos(a);
    out.emplace_back(x0, y0);
    for (;;) {
        const float w = static_cast<float>(out.size()) * step;
        const float x = x0 > x1 ? x0 - w * sa : x0 + w * sa;
        const float y = y0 > y1 ? y0 - w * ca : y0 + w * ca;
        out.emplace_back(x, y);
        if (CalcDistance(x, y, x0, y0) >= total) break;
    }
    out.back() = cocos2d::Vec2(x1, y1);
}

cocos2d::Vec2 MathAide::RotateOffset(const cocos2d::Vec2& point, const cocos2d::Vec2& offset, float angle,
                                     float scaleX, float scaleY) {
    const float length = Sqrt(offset.x * offset.x + offset.y * offset.y);
    // CalcAngle(0,0,offset) - pi/2 points opposite the offset, so subtracting that vector, turned
    // by angle, adds the offset turned by angle.
    const float a = static_cast<float>(CalcAngle(0, 0, offset.x, offset.y) - kHalfPi + angle);
    return cocos2d::Vec2((point.x - Cos(a) * length) * scaleX, (point.y - Sin(a) * length) * scaleY);
}

} // namespace fishgame2d
} // namespace game
