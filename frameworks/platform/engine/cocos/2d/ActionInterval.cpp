#include "2d/ActionInterval.h"

#include <algorithm>
#include <cfloat>

namespace cocos2d {

bool ActionInterval::initWithDuration(float duration) {
    // A zero duration would divide by zero; it finishes on its first step instead.
    _duration = std::max(duration, FLT_EPSILON);
    _elapsed = 0;
    _firstTick = true;
    return true;
}

bool ActionInterval::isDone() const {
    return _elapsed >= _duration;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _firstTick = true;
}

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        // A zero duration (kept as FLT_EPSILON) is over with its first step.
        _elapsed = _duration <= FLT_EPSILON ? _duration : 0;
    } else {
        _elapsed += dt;
    }
    const float progress = _elapsed / std::max(_duration, FLT_EPSILON);
    update(std::max(0.0f, std::min(1.0f, progress)));
}

} // namespace cocos2d
