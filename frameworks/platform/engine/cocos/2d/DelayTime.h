#pragma once

#include "2d/ActionInterval.h"

namespace cocos2d {

// Waits for its duration (a pause inside a Sequence).
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float time) override;

private:
    DelayTime() = default;
};

} // namespace cocos2d
