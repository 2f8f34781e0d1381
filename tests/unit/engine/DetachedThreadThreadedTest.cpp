#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "os_thread.h"

namespace {

// What the threads of one wave share; each holds it, so it outlives the last of them.
struct Wave {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<int> runs;
    int finished = 0;
};

// Waves of short threads started at once, each with a body of its own: every body runs exactly once
// (a thread that ends while it is being started must be neither lost nor run twice).
TEST(DetachedThreadThreaded, EveryBodyRunsExactlyOnce) {
    constexpr int kWaves = 20;
    constexpr int kThreads = 64;
    for (int number = 0; number < kWaves; ++number) {
        auto wave = std::make_shared<Wave>();
        wave->runs.assign(kThreads, 0);
        for (int i = 0; i < kThreads; ++i) {
            os::startDetachedThread([wave, i] {
                std::lock_guard<std::mutex> lock(wave->mutex);
                ++wave->runs[size_t(i)];
                ++wave->finished;
                wave->ended.notify_all();
            });
        }
        std::unique_lock<std::mutex> lock(wave->mutex);
        // Generous: on a loaded machine under Wine a thread may wait long for its turn.
        wave->ended.wait_for(lock, std::chrono::seconds(60), [&] { return wave->finished >= kThreads; });
        std::string wrong;
        for (int i = 0; i < kThreads; ++i)
            if (wave->runs[size_t(i)] != 1)
                wrong += "body " + std::to_string(i) + " ran " + std::to_string(wave->runs[size_t(i)]) +
                         " times; ";
        ASSERT_EQ(wrong, "") << "wave " << number;
    }
}

} // namespace
