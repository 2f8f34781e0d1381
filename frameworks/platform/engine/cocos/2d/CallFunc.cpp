/*
 * The first step calls update, which runs the stored function once and marks the action done;
 * startWithTarget clears that mark.
 */
#include "2d/CallFunc.h"

namespace cocos2d {

CallFunc* CallFunc::create(const std::function<void()>& func) {
    auto* action = new CallFunc;
    action->_function = func;
    action->autorelease();
    return action;
}

void CallFunc::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void CallFunc::step(float dt) {
    (void)dt;
    update(1);
}

void CallFunc::update(float time) {
    (void)time;
    if (_done) {
        return;
    }
    // Marked before the call, so re-entry cannot run it twice.
    _done = true;
    if (_function) {
        _function();
    }
}

} // namespace cocos2d
