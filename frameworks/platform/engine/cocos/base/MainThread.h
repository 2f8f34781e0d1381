#pragma once

namespace cocos2d {

// Which thread is the engine's main thread: the first to create the Application or a
// view, or to run a frame.
class MainThread {
public:
    static void claim();
    // True on the main thread, and on any thread while no main thread has been claimed.
    static bool isCurrent();
    static bool isClaimed();
};

} // namespace cocos2d
