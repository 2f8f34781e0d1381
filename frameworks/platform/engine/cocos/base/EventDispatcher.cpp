/*
 * Keeps one flat list of retained listeners and, for each event, calls those whose listener ID
 * matches the event's ID. The order is negative fixed priorities first, then scene-graph listeners
 * of running nodes with the front-most first, then fixed priorities of zero and above. During a
 * dispatch, the listeners are retained and each is checked again before its call, so callbacks may
 * remove listeners safely.
 */
#include "base/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"

namespace cocos2d {

namespace {

// Listener id of the engine's non-custom events; a custom event's id is its name.
std::string listenerIdFor(Event* event) {
    // Example: a keyboard event gets "__cc_event_1", from the index of KEYBOARD in Event::Type,
    // while a custom event named "ping" gets "ping", matching an EventListenerCustom made for that
    // name.
    if (event->getType() == Event::Type::CUSTOM) {
        return static_cast<EventCustom*>(event)->getEventName();
    }
    return "__cc_event_" + std::to_string(static_cast<int>(event->getType()));
}

// Gives each node its index in a depth-first walk of children in getChildren order, so a node
// reached later gets a larger number, which the sort below uses as rank.
void collectVisitOrder(Node* node, std::unordered_map<const Node*, size_t>& order) {
    order[node] = order.size();
    for (Node* child : node->getChildren()) {
        collectVisitOrder(child, order);
    }
}

} // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    // A null listener, or one already registered, is ignored, so a listener appears in the list at
    // most once.
    if (!listener || listener->_isRegistered) {
        return;
    }
    listener->retain();
    listener->_isRegistered = true;
    listener->_fixedPriority = fixedPriority;
    listener->_node = nullptr;
    _listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->_isRegistered) {
        return;
    }
    listener->retain();
    listener->_isRegistered = true;
    listener->_fixedPriority = 0;
    listener->_node = node;
    _listeners.push_back(listener);
}

EventListenerCustom*
EventDispatcher::addCustomEventListener(const std::string& eventName,
                                        const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // Priority 1 puts it among the non-negative fixed listeners, after scene-graph ones; the
    // retain taken here keeps it alive once the autorelease pool lets go.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it == _listeners.end()) {
        return;
    }
    // A dispatch in progress holds its own reference, so removing here is safe from inside a callback.
    _listeners.erase(it);
    // Cleared so that a dispatch already holding this listener skips it.
    listener->_isRegistered = false;
    listener->release();
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
    // Matches are collected first because removeEventListener erases from _listeners, which would
    // break this loop.
    std::vector<EventListener*> matching;
    for (EventListener* listener : _listeners) {
        if (listener->getType() == EventListener::Type::CUSTOM &&
            listener->getListenerID() == customEventName) {
            matching.push_back(listener);
        }
    }
    for (EventListener* listener : matching) {
        removeEventListener(listener);
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target) {
    std::vector<EventListener*> matching;
    for (EventListener* listener : _listeners) {
        if (listener->_node == target) {
            matching.push_back(listener);
        }
    }
    for (EventListener* listener : matching) {
        removeEventListener(listener);
    }
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all;
    // The list is emptied before any release, so code run while a listener is destroyed finds
    // nothing left to remove.
    all.swap(_listeners);
    for (EventListener* listener : all) {
        listener->_isRegistered = false;
        listener->release();
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    const std::string id = listenerIdFor(event);
    std::vector<EventListener*> fixedNegative, sceneGraph, fixedPositive;
    for (EventListener* listener : _listeners) {
        if (listener->getListenerID() != id) {
            continue;
        }
        // A listener bound to a node is ordered by the scene graph whatever its _fixedPriority;
        // one whose node is not running is left out of this dispatch.
        if (listener->_node) {
            // Listeners of nodes outside the running scene are paused.
            if (listener->_node->isRunning()) {
                sceneGraph.push_back(listener);
            }
        } else if (listener->_fixedPriority < 0) {
            fixedNegative.push_back(listener);
        } else {
            fixedPositive.push_back(listener);
        }
    }
    auto byPriority = [](const EventListener* l, const EventListener* r) {
        return l->_fixedPriority < r->_fixedPriority;
    };
    // Lower priority first, with ties kept in the order they were added: priorities 1, -2, 1, -5
    // give -5, -2 in one bucket and 1, 1 in the other.
    std::stable_sort(fixedNegative.begin(), fixedNegative.end(), byPriority);
    std::stable_sort(fixedPositive.begin(), fixedPositive.end(), byPriority);
    if (sceneGraph.size() > 1) {
        // The node drawn last (front-most) hears first.
        std::unordered_map<const Node*, size_t> order;
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            collectVisitOrder(scene, order);
        }
        auto rank = [&](const EventListener* l) {
            auto it = order.find(l->_node);
            // A node not found under the running scene ranks 0, the lowest, so it hears after the
            // scene-graph listeners that were found.
            return it == order.end() ? 0 : it->second;
        };
        std::stable_sort(sceneGraph.begin(), sceneGraph.end(),
                         [&](const EventListener* l, const EventListener* r) { return rank(l) > rank(r); });
    }

    std::vector<EventListener*> ordered;
    ordered.reserve(fixedNegative.size() + sceneGraph.size() + fixedPositive.size());
    ordered.insert(ordered.end(), fixedNegative.begin(), fixedNegative.end());
    ordered.insert(ordered.end(), sceneGraph.begin(), sceneGraph.end());
    ordered.insert(ordered.end(), fixedPositive.begin(), fixedPositive.end());
    // These retains happen before any callback runs, so a listener removed by an earlier callback
    // can still be checked below. Listeners added during the dispatch are not in this list and are
    // not called.
    for (EventListener* listener : ordered) {
        listener->retain();
    }
    for (EventListener* listener : ordered) {
        // Removed (by an earlier callback of this dispatch) or stopped: not called.
        if (event->isStopped()) {
            break;
        }
        if (listener->_isRegistered && listener->isEnabled() && listener->_onEvent) {
            listener->_onEvent(event);
        }
    }
    for (EventListener* listener : ordered) {
        listener->release();
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

} // namespace cocos2d
