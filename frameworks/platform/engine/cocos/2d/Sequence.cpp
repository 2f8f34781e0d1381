/*
 * Plays a list of actions one after another on one target, with a total duration equal to the sum
 * of theirs. The sequence holds a reference to each action until it is destroyed. On each update
 * it recomputes the start time of the current action from the earlier actions, finishes every
 * action whose span has passed, and starts the next one lazily.
 */
#include "2d/Sequence.h"

#include <algorithm>

namespace cocos2d {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* sequence = new Sequence;
    float duration = 0;
    for (FiniteTimeAction* action : actions) {
        if (action) {
            // Null entries are skipped, so they add neither an action nor time.
            action->retain();
            sequence->_actions.push_back(action);
            duration += action->getDuration();
        }
    }
    sequence->initWithDuration(duration);
    sequence->autorelease();
    return sequence;
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create({first, second});
}

Sequence::~Sequence() {
    for (FiniteTimeAction* action : _actions) {
        action->release();
    }
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Resetting here lets the same sequence run again from its first action.
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    // Only an action that was started gets stopped; the index may already be past the end.
    if (_currentStarted && _current < _actions.size()) {
        _actions[_current]->stop();
    }
    _currentStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float time) {
    // Every action whose span has passed finishes (update(1)) before the next one starts.
    const float now = time * _duration;
    float start = 0;
    // The current action's start time is the sum of the durations before it.
    for (size_t i = 0; i < _current; ++i) {
        start += _actions[i]->getDuration();
    }
    // A large time step can finish several actions in one update.
    while (_current < _actions.size()) {
        FiniteTimeAction* action = _actions[_current];
        const float end = start + action->getDuration();
        if (!_currentStarted) {
            action->startWithTarget(_target);
            _currentStarted = true;
        }
        // At time 1, every remaining action is finished, even if rounding leaves now just short of
        // its end.
        if (now < end && time < 1.0f) {
            const float span = action->getDuration();
            // Example with actions of 1 s and 2 s: at time 0.5, now is 1.5, so the first action
            // gets update(1) and stops, and the second gets (1.5 - 1) / 2 = 0.25. A zero-length
            // action always gets 1.
            action->update(span > 0 ? std::min(1.0f, (now - start) / span) : 1.0f);
            return;
        }
        action->update(1.0f);
        action->stop();
        _currentStarted = false;
        ++_current;
        start = end;
    }
}

} // namespace cocos2d
