#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

// The main thread's side of a transfer test: the engine objects that workers reach are made here
// first, and the test runs the functions that workers post until its condition holds.
inline void MakeEngineOnMainThread() {
    cocos2d::Director::getInstance();
    cocos2d::FileUtils::getInstance();
}

// Runs one "frame" at a time (the posted functions, then step) until done holds; false after limit.
inline bool RunFramesUntil(const std::function<bool()>& done, const std::function<void()>& step = nullptr,
                           std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        cocos2d::Director::getInstance()->getScheduler()->runPostedFunctions();
        if (step) step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
