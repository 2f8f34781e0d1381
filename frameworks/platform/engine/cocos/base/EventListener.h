/*
 * A listener pairs an event kind, the listener ID that dispatchEvent compares with an event's ID,
 * and the callback it invokes. Only EventDispatcher sets the registration flag, priority and node,
 * which select fixed or scene-graph ordering.
 */
#pragma once

#include <functional>
#include <string>

#include "base/Ref.h"

namespace cocos2d {

class Event;
class Node;

class EventListener : public Ref {
public:
    enum class Type { UNKNOWN, TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, MOUSE, ACCELERATION, FOCUS, GAME_CONTROLLER, CUSTOM };
    using ListenerID = std::string;

    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }
    const ListenerID& getListenerID() const { return _listenerID; }
    Type getType() const { return _type; }

protected:
    EventListener(Type type, const ListenerID& id, std::function<void(Event*)> callback)
        : _onEvent(std::move(callback)), _type(type), _listenerID(id) {}

    friend class EventDispatcher;
    std::function<void(Event*)> _onEvent;
    Type _type;
    ListenerID _listenerID;
    bool _isEnabled = true;
    // True only while the listener is in a dispatcher's list.
    bool _isRegistered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr; // scene-graph priority owner; null for fixed priority
};

} // namespace cocos2d
