#include "ArcSegment.h"

#include <cmath>

#include "PathManager.h"

namespace game {
namespace fishgame2d {

ArcSegment::ArcSegment(float start, float end, float cx, float cy, float angle0, float r, float angleSweep)
    : PathSegment(start, end), centerX(cx), centerY(cy), startAngle(angle0), radius(r), sweep(angleSweep) {}

void ArcSegment::Apply(cocos2d::Node* node, double t, bool flip) const {
    if (t > t1) return;
    const float a = sweep * Fraction(t) + startAngle;
    const float x = static_cast<float>(std::cos(static_cast<double>(a))) * radius + centerX;
    const float y = static_cast<float>(std::sin(static_cast<double>(a))) * radius + centerY;
    // The same value is the argument of cos and sin and, plus 90, the heading read in degrees.
    PathManager::GetInstance()->ApplyToNode(node, flip, cocos2d::Vec2(x, y), a + 90);
}

} // namespace fishgame2d
} // namespace game
