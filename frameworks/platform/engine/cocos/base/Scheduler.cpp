/*
 * Keeps heap-allocated timers in one vector in scheduling order and advances them once a frame. A
 * timer is matched by its target plus either a member selector or a string key. While update runs,
 * removal only flags a timer, and sweep deletes flagged ones afterwards. Pausing is per target.
 * Functions posted from other threads wait under a mutex until update runs them after the timers.
 */
#include "base/Scheduler.h"

#include <algorithm>

#include "base/Ref.h"

namespace cocos2d {

struct Scheduler::Timer {
    ccSchedulerFunc callback;
    SEL_SCHEDULE selector = nullptr;
    void* target = nullptr;
    std::string key;
    float interval = 0;
    unsigned int repeat = 0;
    float delay = 0;
    float elapsed = 0;
    unsigned int timesExecuted = 0;
    bool useDelay = false;
    bool removed = false;

    bool runForever() const { return repeat == CC_REPEAT_FOREVER; }
    bool matches(void* t, const std::string& k, SEL_SCHEDULE s) const {
        // With a selector, the key is ignored; without one, only keyed timers with the same key
        // match. Flagged timers never match, so a removed callback can be scheduled again.
        return !removed && target == t && (s ? selector == s : (selector == nullptr && key == k));
    }
    void trigger(float dt) {
        if (selector) {
            (static_cast<Ref*>(target)->*selector)(dt);
        } else {
            callback(dt);
        }
    }
    // Advances by dt; false once the timer has run its course.
    bool update(float dt) {
        elapsed += dt;
        if (useDelay) {
            if (elapsed < delay) {
                return true;
            }
            // The first call gets all the time waited: with delay 0.5 and dt 0.2, it fires on the
            // third frame with 0.6.
            trigger(elapsed);
            useDelay = false;
            ++timesExecuted;
            elapsed = 0;
        } else if (elapsed >= interval) {
            trigger(elapsed);
            elapsed = 0;
            ++timesExecuted;
        }
        // repeat 0 ends after one call (1 <= 0 fails), and repeat 2 ends after three calls.
        return runForever() || timesExecuted <= repeat;
    }
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    for (Timer* timer : _timers) {
        delete timer;
    }
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    auto* timer = new Timer;
    timer->callback = callback;
    timer->key = key;
    addTimer(timer, target, interval, repeat, delay, paused);
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, CC_REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    auto* timer = new Timer;
    timer->selector = selector;
    addTimer(timer, target, interval, repeat, delay, paused);
}

void Scheduler::addTimer(Timer* timer, void* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    for (Timer* existing : _timers) {
        if (existing->matches(target, timer->key, timer->selector)) {
            // Scheduling the same callback again only changes its interval.
            existing->interval = interval;
            delete timer;
            return;
        }
    }
    timer->target = target;
    timer->interval = interval;
    timer->repeat = repeat;
    timer->delay = delay;
    // A delay of 0 or less makes the first call wait a full interval instead.
    timer->useDelay = delay > 0;
    _timers.push_back(timer);
    if (paused) {
        // Pauses every timer of that target, not only this one.
        pauseTarget(target);
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (Timer* timer : _timers) {
        if (timer->matches(target, key, nullptr)) {
            timer->removed = true;
        }
    }
    // During update only the flag is set, because sweeping then would shift the vector under the
    // running loop.
    if (!_updating) {
        sweep();
    }
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    for (Timer* timer : _timers) {
        if (timer->matches(target, std::string(), selector)) {
            timer->removed = true;
        }
    }
    if (!_updating) {
        sweep();
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (Timer* timer : _timers) {
        if (timer->target == target) {
            timer->removed = true;
        }
    }
    // Dropping the target from the paused list means timers scheduled for it later start unpaused
    // unless asked otherwise.
    _pausedTargets.erase(std::remove(_pausedTargets.begin(), _pausedTargets.end(), target),
                         _pausedTargets.end());
    if (!_updating) {
        sweep();
    }
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return std::any_of(_timers.begin(), _timers.end(),
                       [&](const Timer* timer) { return timer->matches(target, key, nullptr); });
}

void Scheduler::pauseTarget(void* target) {
    // Each target is listed once, so one resumeTarget undoes any number of pauses.
    if (!isTargetPaused(target)) {
        _pausedTargets.push_back(target);
    }
}

void Scheduler::resumeTarget(void* target) {
    _pausedTargets.erase(std::remove(_pausedTargets.begin(), _pausedTargets.end(), target),
                         _pausedTargets.end());
}

bool Scheduler::isTargetPaused(void* target) const {
    return std::find(_pausedTargets.begin(), _pausedTargets.end(), target) != _pausedTargets.end();
}

void Scheduler::update(float dt) {
    _updating = true;
    // Timers added during this pass wait for the next frame; removed ones are skipped and swept after.
    const size_t count = _timers.size();
    for (size_t i = 0; i < count; ++i) {
        Timer* timer = _timers[i];
        if (timer->removed || isTargetPaused(timer->target)) {
            continue;
        }
        // A finished timer is flagged, not erased, so i keeps pointing at the right element.
        if (!timer->update(dt)) {
            timer->removed = true;
        }
    }
    _updating = false;
    sweep();
    runPostedFunctions();
}

void Scheduler::sweep() {
    auto end = std::remove_if(_timers.begin(), _timers.end(), [](Timer* timer) {
        if (timer->removed) {
            delete timer;
            return true;
        }
        return false;
    });
    _timers.erase(end, _timers.end());
}

void Scheduler::performFunctionInCocosThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(_postedMutex);
    _posted.push_back(std::move(function));
}

void Scheduler::runPostedFunctions() {
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(_postedMutex);
        // Swapping under the lock lets the functions run unlocked, so they and other threads can
        // post again without waiting on this lock.
        functions.swap(_posted);
    }
    // Functions posted while these run wait for the next frame.
    for (auto& function : functions) {
        function();
    }
}

} // namespace cocos2d
