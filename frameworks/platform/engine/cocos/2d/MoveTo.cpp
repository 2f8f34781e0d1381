/*
 * Turns a fixed end position into a MoveBy offset, measured from wherever the target is when the
 * action starts.
 */
#include "2d/MoveTo.h"

#include "2d/Node.h"

namespace cocos2d {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new MoveTo;
    action->initWithDuration(duration);
    action->_endPosition = position;
    action->autorelease();
    return action;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // End (100,0) from a start of (40,0) gives delta (60,0).
    _positionDelta = _endPosition - target->getPosition();
}

} // namespace cocos2d
