#pragma once

#include "2d/ActionInterval.h"
#include "base/Geometry.h"

namespace cocos2d {

// Moves the target by a distance over the duration.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    MoveBy() = default;
    Vec2 _positionDelta;
    Vec2 _startPosition;
};

} // namespace cocos2d
