/*
 * Keeps a segment's time window and maps a time into it: t0 2, t1 4 and t 3 give 0.5.
 */
#include "PathSegment.h"

namespace game {
namespace fishgame2d {

PathSegment::PathSegment(float start, float end) : t0(start), t1(end) {}

PathSegment::~PathSegment() = default;

float PathSegment::Fraction(double t) const {
    return static_cast<float>((t - t0) / static_cast<double>(t1 - t0));
}

} // namespace fishgame2d
} // namespace game
