/*
 * Its update does nothing, so ActionInterval's timing alone decides when it is done.
 */
#include "2d/DelayTime.h"

namespace cocos2d {

DelayTime* DelayTime::create(float duration) {
    auto* action = new DelayTime;
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

void DelayTime::update(float time) {
    (void)time;
}

} // namespace cocos2d
