#pragma once

#include "2d/FiniteTimeAction.h"

namespace cocos2d {

// An action spread over its duration: step() adds the frame time and calls update() with the
// progress (0 to 1); done once the elapsed time reaches the duration.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    float getElapsed() const { return _elapsed; }

protected:
    ActionInterval() = default;

    float _elapsed = 0;
    bool _firstTick = true;
};

} // namespace cocos2d
