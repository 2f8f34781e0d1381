#pragma once

#include <functional>

#include "2d/FiniteTimeAction.h"

namespace cocos2d {

// Calls a function once, at its first step.
class CallFunc : public FiniteTimeAction {
public:
    static CallFunc* create(const std::function<void()>& func);
    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float time) override;

private:
    CallFunc() = default;
    std::function<void()> _function;
    bool _done = false;
};

} // namespace cocos2d
