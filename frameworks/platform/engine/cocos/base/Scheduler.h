#pragma once

#include <climits>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace cocos2d {

class Ref;

using ccSchedulerFunc = std::function<void(float)>;
using SEL_SCHEDULE = void (Ref::*)(float);
#define schedule_selector(_SELECTOR) static_cast<cocos2d::SEL_SCHEDULE>(&_SELECTOR)

constexpr unsigned int CC_REPEAT_FOREVER = UINT_MAX - 1;

// Per-frame timers and the main-thread hand-over. Everything but performFunctionInCocosThread
// runs on the main thread.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();

    // Called by the Director once a frame: timers first, then the posted functions in posting order.
    void update(float dt);

    // interval 0 fires every frame; repeat counts the calls after the first (CC_REPEAT_FOREVER: no end).
    void schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                  const std::string& key);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void unschedule(const std::string& key, void* target);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unscheduleAllForTarget(void* target);
    bool isScheduled(const std::string& key, void* target) const;
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Safe from any thread.
    void performFunctionInCocosThread(std::function<void()> function);
    // Runs what was posted so far, in posting order (update() does this after the timers).
    void runPostedFunctions();

private:
    struct Timer;
    // Takes the timer, or only updates the interval of the one already scheduled for it.
    void addTimer(Timer* timer, void* target, float interval, unsigned int repeat, float delay, bool paused);
    void sweep();

    std::vector<Timer*> _timers;
    std::vector<void*> _pausedTargets;
    bool _updating = false;
    std::mutex _postedMutex;
    std::vector<std::function<void()>> _posted;
};

} // namespace cocos2d
