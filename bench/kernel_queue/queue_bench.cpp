// PushMessage + DispatchMessages with four posting threads (messages per second), against a plain
// mutex-guarded deque of the same number of integers (the anchor).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "CTulvanKernel.h"
#include "KernelMessage.h"

namespace {

constexpr int kPosters = 4;
constexpr int kEach = 5000;
// Set by BM_MutexDequeAnchor and read by BM_KernelPushDispatch; it stays 0 if the anchor has not
// run or timed nothing, and then no ratio is reported.
double g_anchorRate = 0;

struct Counter : IMessageRespon {
    void OnMessage(KernelMessage*) override { ++count; }
    long count = 0;
};

// Times one full round: start the posters, drain on the calling thread while they post, then join
// them. The result, in seconds, includes thread start-up and join. Capturing post by reference is
// valid because every poster is joined before Round returns.
template <typename Post, typename Drain> double Round(Post post, Drain drain) {
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back([&post, p] {
            for (int i = 0; i < kEach; ++i)
                post(p, i);
        });
    // The total is 4 × 5000 = 20000 items, so drain returns only once every posted item has been
    // taken.
    drain(long(kPosters) * kEach);
    for (auto& t : posters)
        t.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MutexDequeAnchor(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        std::mutex mutex;
        std::deque<int> queue;
        seconds += Round(
            [&](int p, int i) {
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back(p * kEach + i);
            },
            [&](long total) {
                long taken = 0;
                // Spins while the queue is empty and takes the lock on every pass, as a polling
                // consumer would.
                while (taken < total) {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (!queue.empty()) {
                        queue.pop_front();
                        ++taken;
                    }
                }
            });
    }
    // Each iteration moves 20000 items, so 10 iterations in 0.5 s give 400000 per second.
    g_anchorRate = seconds > 0 ? double(state.iterations()) * kPosters * kEach / seconds : 0;
    state.counters["msgs_per_s"] = g_anchorRate;
}
BENCHMARK(BM_MutexDequeAnchor)->UseRealTime();

void BM_KernelPushDispatch(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        // A new kernel and counter per iteration start each round from an empty queue and a count
        // of 0.
        CTulvanKernel kernel;
        Counter counter;
        seconds += Round(
            [&](int p, int i) {
                // Only the first two bytes carry p and i, with i truncated to 8 bits; the other 14
                // are zero.
                uint8_t payload[16] = {uint8_t(p), uint8_t(i)};
                kernel.PushMessage(kMsgSocketData, uint32_t(p), uint16_t(i), 0, payload, sizeof payload);
            },
            [&](long total) {
                while (counter.count < total)
                    kernel.DispatchMessages(&counter, 0);
            });
    }
    double rate = seconds > 0 ? double(state.iterations()) * kPosters * kEach / seconds : 0;
    state.counters["msgs_per_s"] = rate;
    // The anchor's rate over ours equals our time over the anchor's, so values above 1 mean the
    // kernel queue is slower.
    if (rate > 0 && g_anchorRate > 0) state.counters["ratio_vs_deque"] = g_anchorRate / rate;
}
BENCHMARK(BM_KernelPushDispatch)->UseRealTime();

} // namespace
