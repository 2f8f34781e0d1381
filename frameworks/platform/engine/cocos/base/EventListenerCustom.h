/*
 * A listener for custom events of one name, made only through create, which returns it
 * autoreleased for a dispatcher to retain.
 */
#pragma once

#include <functional>
#include <string>

#include "base/EventListener.h"

namespace cocos2d {

class EventCustom;

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);

protected:
    EventListenerCustom(const std::string& eventName, const std::function<void(EventCustom*)>& callback);
};

} // namespace cocos2d
