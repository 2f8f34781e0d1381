/*
 * Moves a node by a fixed offset: startWithTarget records where the target is, and each update
 * sets that start plus the offset scaled by time.
 */
#include "2d/MoveBy.h"

#include "2d/Node.h"

namespace cocos2d {

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
    auto* action = new MoveBy;
    action->initWithDuration(duration);
    action->_positionDelta = deltaPosition;
    action->autorelease();
    return action;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = target->getPosition();
}

void MoveBy::update(float time) {
    if (_target) {
        // Time 0.5 with delta (100,0) from start (20,10) places the target at (70,10).
        _target->setPosition(_startPosition + _positionDelta * time);
    }
}

} // namespace cocos2d
