/*
 * Pins a node to one fixed point and heading through PathManager for a stretch of path time.
 */
#include "StaySegment.h"

#include "PathManager.h"

namespace game {
namespace fishgame2d {

StaySegment::StaySegment(float start, float end, float px, float py, float heading)
    : PathSegment(start, end), x(px), y(py), angle(heading) {}

void StaySegment::Apply(cocos2d::Node* node, double t, bool flip) const {
    // Times after t1 leave the node untouched.
    if (t > t1) return;
    PathManager::GetInstance()->ApplyToNode(node, flip, cocos2d::Vec2(x, y), angle);
}

} // namespace fishgame2d
} // namespace game
