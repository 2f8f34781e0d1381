/*
 * Checks the Scheduler's timing, and changes made during a tick, on a private instance fed fixed
 * deltas. It also checks, on the Director's scheduler, that functions posted from other threads
 * run on the frame's thread in the order posted. Timers are keyed by a name and the address of
 * s_target, whose value is never read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Director.h"
#include "base/Scheduler.h"

using namespace cocos2d;

namespace {
int s_target;
} // namespace

TEST(SchedulerTest, IntervalRepeatAndDelay) {
    Scheduler scheduler;
    std::vector<float> calls;
    float clock = 0;
    // First call after the delay, then two repeats at the interval: three calls in all.
    scheduler.schedule([&](float) { calls.push_back(clock); }, &s_target, 0.1f, 2, 0.25f, false, "timer");
    for (int frame = 0; frame < 20; ++frame) {
        // The clock moves before update, so each callback records the time at the end of its
        // frame.
        clock += 0.05f;
        scheduler.update(0.05f);
    }
    // Twenty frames reach 1.0, well past 0.45, so a fourth call would have shown up.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NEAR(calls[0], 0.25f, 1e-4);
    EXPECT_NEAR(calls[1], 0.35f, 1e-4);
    EXPECT_NEAR(calls[2], 0.45f, 1e-4);
    EXPECT_FALSE(scheduler.isScheduled("timer", &s_target));
}

TEST(SchedulerTest, EveryFrameUntilPaused) {
    Scheduler scheduler;
    int calls = 0;
    // An interval of 0 with CC_REPEAT_FOREVER calls the function on every update.
    scheduler.schedule([&](float) { ++calls; }, &s_target, 0.0f, CC_REPEAT_FOREVER, 0.0f, false, "frame");
    scheduler.update(0.016f);
    scheduler.update(0.016f);
    EXPECT_EQ(calls, 2);
    scheduler.pauseTarget(&s_target);
    scheduler.update(0.016f);
    EXPECT_EQ(calls, 2);
    scheduler.resumeTarget(&s_target);
    scheduler.update(0.016f);
    EXPECT_EQ(calls, 3);
    scheduler.unschedule("frame", &s_target);
    scheduler.update(0.016f);
    EXPECT_EQ(calls, 3);
}

TEST(SchedulerTest, SchedulesChangedFromInsideACallback) {
    Scheduler scheduler;
    std::vector<std::string> calls;
    scheduler.schedule(
        [&](float) {
            calls.push_back("a");
            // Removing itself keeps "a" from running again on the second update.
            scheduler.unschedule("a", &s_target);
            scheduler.unschedule("b", &s_target);
            scheduler.schedule([&](float) { calls.push_back("c"); }, &s_target, 0.0f, false, "c");
        },
        &s_target, 0.0f, false, "a");
    scheduler.schedule([&](float) { calls.push_back("b"); }, &s_target, 0.0f, false, "b");
    scheduler.update(0.016f);
    scheduler.update(0.016f);
    // "b" was removed before its turn; "c" starts with the next frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
}

TEST(SchedulerThreadedTest, PostedFunctionsRunOnTheMainThreadInPostingOrder) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const std::thread::id mainThread = std::this_thread::get_id();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::mutex postMutex;
    // nextTicket is guarded by postMutex; ran is written only by the posted functions.
    int nextTicket = 0;
    std::vector<int> ran;
    std::atomic<bool> offMainThread{false};

    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) {
                // The ticket is taken and posted under one lock, so tickets follow posting order.
                std::lock_guard<std::mutex> lock(postMutex);
                const int ticket = nextTicket++;
                // The ticket is captured by value and the rest by reference. That holds because
                // the main thread waits for every call before it returns.
                scheduler->performFunctionInCocosThread([&, ticket] {
                    if (std::this_thread::get_id() != mainThread) {
                        offMainThread = true;
                    }
                    ran.push_back(ticket);
                });
            }
        });
    }
    // Frames run while the workers post.
    while (ran.size() < static_cast<size_t>(kThreads * kPerThread)) {
        Director::getInstance()->mainLoop();
        std::this_thread::yield();
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_FALSE(offMainThread);
    ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kPerThread));
    // Each index holding its own ticket shows that the posted functions ran in posting order
    // across all four threads.
    for (size_t i = 0; i < ran.size(); ++i) {
        ASSERT_EQ(ran[i], static_cast<int>(i));
    }
}
