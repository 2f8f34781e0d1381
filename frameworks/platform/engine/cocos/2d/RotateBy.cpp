/*
 * Rotates a node by a fixed angle, relative to the rotation it has when the action starts, spread
 * linearly over the action's duration.
 */
#include "2d/RotateBy.h"

#include "2d/Node.h"

namespace cocos2d {

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    auto* action = new RotateBy;
    action->initWithDuration(duration);
    action->_deltaAngle = deltaAngle;
    action->autorelease();
    return action;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start angle is read on every start, so a rerun turns the node a further delta from
    // wherever it stands.
    _startAngle = target->getRotation();
}

void RotateBy::update(float time) {
    if (_target) {
        // Example: start 30, delta 90, time 0.5 gives a rotation of 75.
        _target->setRotation(_startAngle + _deltaAngle * time);
    }
}

} // namespace cocos2d
