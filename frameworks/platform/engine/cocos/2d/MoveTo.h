#pragma once

#include "2d/MoveBy.h"

namespace cocos2d {

// Moves the target to a position over the duration.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

private:
    MoveTo() = default;
    Vec2 _endPosition;
};

} // namespace cocos2d
