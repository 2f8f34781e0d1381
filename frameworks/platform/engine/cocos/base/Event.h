/*
 * An event carries its kind and a stop flag; after stopPropagation, EventDispatcher::dispatchEvent
 * calls no further listeners for that event.
 */
#pragma once

#include "base/Ref.h"

namespace cocos2d {

class Event : public Ref {
public:
    enum class Type { TOUCH, KEYBOARD, ACCELERATION, MOUSE, FOCUS, GAME_CONTROLLER, CUSTOM };
    explicit Event(Type type) : _type(type) {}
    Type getType() const { return _type; }
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }

private:
    Type _type;
    bool _isStopped = false;
};

} // namespace cocos2d
