#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cocos2d {

class Event;
class EventCustom;
class EventListener;
class EventListenerCustom;
class Node;

// Listeners are called at once, on the main thread. A listener may remove itself (or others)
// from inside its own callback; removed listeners are never called again.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);
    void removeEventListener(EventListener* listener);
    void removeCustomEventListeners(const std::string& customEventName);
    void removeEventListenersForTarget(Node* target);
    void removeAllEventListeners();

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

private:
    std::vector<EventListener*> _listeners;
};

} // namespace cocos2d
