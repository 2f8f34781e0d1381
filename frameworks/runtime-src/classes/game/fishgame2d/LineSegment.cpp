#include "LineSegment.h"

#include <cmath>

#include "PathManager.h"

namespace game {
namespace fishgame2d {

LineSegment::LineSegment(float start, float end, float x0, float y0, float x1, float y1)
    : PathSegment(start, end), startX(x0), startY(y0), endX(x1), endY(y1) {}

float LineSegment::GetAngle() const {
    const float dx = endX - startX;
    const float dy = endY - startY;
    if (dy >= 0 && dy <= 1.1920929e-7f) return endX > startX ? 90.0f : -90.0f;
    // The game's lines heading down use 180 minus the radian angle; lines heading up, which had no
    // heading of their own, take the same expression.
    const float r = static_cast<float>(std::atan2(static_cast<double>(dx), static_cast<double>(dy)));
    return 180.0f - r;
}

void LineSegment::Apply(cocos2d::Node* node, double t, bool flip) const {
    if (t > t1) return;
    const float f = Fraction(t);
    const cocos2d::Vec2 position((endX - startX) * f + startX, (endY - startY) * f + startY);
    PathManager::GetInstance()->ApplyToNode(node, flip, position, GetAngle());
}

} // namespace fishgame2d
} // namespace game
