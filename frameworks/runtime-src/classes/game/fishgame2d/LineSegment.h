#pragma once

#include "PathSegment.h"

namespace game {
namespace fishgame2d {

// A straight run from the start point to the end point.
class LineSegment : public PathSegment {
public:
    LineSegment(float t0, float t1, float startX, float startY, float endX, float endY);
    void Apply(cocos2d::Node* node, double t, bool flip) const override;
    float GetAngle() const;

    float startX;
    float startY;
    float endX;
    float endY;
};

} // namespace fishgame2d
} // namespace game
