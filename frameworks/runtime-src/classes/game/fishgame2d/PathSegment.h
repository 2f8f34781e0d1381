#pragma once

namespace cocos2d {
class Node;
}

namespace game {
namespace fishgame2d {

// An analytic piece of a path, active from t0 to t1 (in the unit of the time given to Apply).
class PathSegment {
public:
    PathSegment(float t0, float t1);
    virtual ~PathSegment();

    // Places the node at time t, through PathManager::ApplyToNode; after t1 nothing happens.
    virtual void Apply(cocos2d::Node* node, double t, bool flip) const = 0;

    float t0;
    float t1;

protected:
    // The fraction of the segment at t; below 0 before t0.
    float Fraction(double t) const;
};

} // namespace fishgame2d
} // namespace game
