#pragma once

#include "2d/ActionInterval.h"

namespace cocos2d {

// Turns the target by an angle in degrees (clockwise) over the duration.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    void startWithTarget(Node* target) override;
    void update(float time) override;

private:
    RotateBy() = default;
    float _deltaAngle = 0;
    float _startAngle = 0;
};

} // namespace cocos2d
