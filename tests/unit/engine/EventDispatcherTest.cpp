/*
 * Checks how EventDispatcher orders custom-event listeners and passes them user data. It also
 * covers listeners that are removed during a dispatch, either by themselves or by an earlier
 * listener.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"

using namespace cocos2d;

// Fixed-priority listeners run from the lowest priority number up, whatever order they were added
// in. A listener for another event name is never called.
TEST(EventDispatcherTest, FixedPrioritiesRunInOrderWithUserData) {
    EventDispatcher dispatcher;
    std::vector<std::string> calls;
    int payload = 7;
    auto add = [&](const std::string& name, int priority) {
        dispatcher.addEventListenerWithFixedPriority(
            EventListenerCustom::create("ping",
                                        [&, name](EventCustom* event) {
                                            // The pointer given to dispatchCustomEvent reaches
                                            // each listener unchanged.
                                            EXPECT_EQ(*static_cast<int*>(event->getUserData()), 7);
                                            calls.push_back(name);
                                        }),
            priority);
    };
    add("two", 2);
    add("minus", -1);
    add("one", 1);
    dispatcher.addCustomEventListener("other", [&](EventCustom*) { calls.push_back("other"); });
    dispatcher.dispatchCustomEvent("ping", &payload);
    EXPECT_EQ(calls, (std::vector<std::string>{"minus", "one", "two"}));
}

// A listener that removes itself runs only in the first dispatch. The listener after it still runs
// in both.
TEST(EventDispatcherTest, ListenerRemovedInsideItsOwnCallback) {
    EventDispatcher dispatcher;
    int selfCalls = 0, laterCalls = 0;
    EventListenerCustom* self = nullptr;
    self = EventListenerCustom::create("tick", [&](EventCustom*) {
        ++selfCalls;
        dispatcher.removeEventListener(self);
    });
    dispatcher.addEventListenerWithFixedPriority(self, 1);
    dispatcher.addEventListenerWithFixedPriority(
        EventListenerCustom::create("tick", [&](EventCustom*) { ++laterCalls; }), 2);
    dispatcher.dispatchCustomEvent("tick");
    dispatcher.dispatchCustomEvent("tick");
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(laterCalls, 2);
}

// The priority-1 listener removes every "tick" listener, itself included, during the first
// dispatch. The victim, due next in that same dispatch, must not run.
TEST(EventDispatcherTest, ListenerRemovedByAnEarlierOneIsNotCalled) {
    EventDispatcher dispatcher;
    int victimCalls = 0;
    EventListenerCustom* victim = EventListenerCustom::create("tick", [&](EventCustom*) { ++victimCalls; });
    dispatcher.addEventListenerWithFixedPriority(
        EventListenerCustom::create("tick",
                                    [&](EventCustom*) { dispatcher.removeCustomEventListeners("tick"); }),
        1);
    dispatcher.addEventListenerWithFixedPriority(victim, 2);
    dispatcher.dispatchCustomEvent("tick");
    dispatcher.dispatchCustomEvent("tick");
    // Neither dispatch reaches the victim.
    EXPECT_EQ(victimCalls, 0);
}
