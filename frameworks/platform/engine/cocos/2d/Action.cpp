/*
 * Starting records the node as both current and original target; stopping clears only the current
 * one.
 */
#include "2d/Action.h"

namespace cocos2d {

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
}

void Action::stop() {
    _target = nullptr;
}

void Action::step(float dt) {
    (void)dt;
}

void Action::update(float time) {
    (void)time;
}

} // namespace cocos2d
