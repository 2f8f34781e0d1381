/*
 * Records the first claiming thread's id once, and later claims change nothing. The release store
 * and acquire load ensure that a thread seeing the flag set also sees the id.
 */
#include "base/MainThread.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace cocos2d {

namespace {
std::once_flag s_claimOnce;
std::thread::id s_mainThread;
std::atomic<bool> s_claimed{false};
} // namespace

void MainThread::claim() {
    std::call_once(s_claimOnce, [] {
        s_mainThread = std::this_thread::get_id();
        s_claimed.store(true, std::memory_order_release);
    });
}

bool MainThread::isClaimed() {
    return s_claimed.load(std::memory_order_acquire);
}

bool MainThread::isCurrent() {
    return !isClaimed() || std::this_thread::get_id() == s_mainThread;
}

} // namespace cocos2d
