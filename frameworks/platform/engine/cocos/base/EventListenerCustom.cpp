/*
 * Wraps a typed custom-event callback in the base listener's generic callback, with the event name
 * as listener ID, and hands out new listeners already autoreleased.
 */
#include "base/EventListenerCustom.h"

#include "base/EventCustom.h"

namespace cocos2d {

EventListenerCustom::EventListenerCustom(const std::string& eventName,
                                         const std::function<void(EventCustom*)>& callback)
    : EventListener(Type::CUSTOM, eventName, [callback](Event* event) {
          // An empty callback makes the listener do nothing.
          if (callback) {
              callback(static_cast<EventCustom*>(event));
          }
      }) {}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* listener = new EventListenerCustom(eventName, callback);
    listener->autorelease();
    return listener;
}

} // namespace cocos2d
