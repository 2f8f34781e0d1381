#pragma once

#include "2d/ActionInterval.h"
#include "base/Geometry.h"

// Moves its target around a circle one fixed angle step per update, whatever the frame time: one
// full turn takes as many updates as the duration holds frames at the director's animation interval.
// The angle runs from the top of the circle clockwise (y upwards).
class CirCleBy : public cocos2d::ActionInterval {
  public:
    // A new autoreleased action; centre in the target's parent coordinates.
    static CirCleBy* create(float duration, const cocos2d::Vec2& centre, float radius);
    bool initWithDuration(float duration, const cocos2d::Vec2& centre, float radius);

    // A new autoreleased action in the same state (circle, step and counter): it goes on as this one would.
    CirCleBy* clone() const;
    // A new autoreleased action that runs the same circle the other way: its k-th update stands where
    // this action's next full turn stands n - k updates from now (n updates make the turn), so that a
    // turn and its reverse bring the target back to where the turn began.
    CirCleBy* reverse() const;

    // Places the target at the next step (the time is ignored) and counts the step, target or not.
    void update(float time) override;

    float getAngleStep() const { return m_angleStep; }
    float getStepCounter() const { return m_stepCounter; }

  protected:
    CirCleBy() = default;

  private:
    cocos2d::Vec2 m_centre;
    float m_radius = 0;
    float m_angleStep = 0;   // radians per update
    float m_stepCounter = 1; // number of the next update
};
