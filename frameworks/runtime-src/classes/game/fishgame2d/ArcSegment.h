#pragma once

#include "PathSegment.h"

namespace game {
namespace fishgame2d {

// A circular arc: the angle runs from startAngle through sweep over the segment.
class ArcSegment : public PathSegment {
public:
    ArcSegment(float t0, float t1, float centerX, float centerY, float startAngle, float radius, float sweep);
    void Apply(cocos2d::Node* node, double t, bool flip) const override;

    float centerX;
    float centerY;
    float startAngle;
    float radius;
    float sweep;
};

} // namespace fishgame2d
} // namespace game
