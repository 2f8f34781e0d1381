#pragma once

#include "PathSegment.h"

namespace game {
namespace fishgame2d {

// A pause: the node stays at one point with one heading.
class StaySegment : public PathSegment {
public:
    StaySegment(float t0, float t1, float x, float y, float angle);
    void Apply(cocos2d::Node* node, double t, bool flip) const override;

    float x;
    float y;
    float angle;
};

} // namespace fishgame2d
} // namespace game
