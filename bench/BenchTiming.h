#pragma once

#include <chrono>

#include <benchmark/benchmark.h>

// Runs body once per benchmark iteration and returns the mean wall time per call in nanoseconds,
// so that a benchmark can keep its anchor's figure and print the ratio beside its own.
template <typename Body> double TimedLoop(benchmark::State& state, Body body) {
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    auto elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() ? elapsed / double(state.iterations()) : 0;
}

// Mean wall times per iteration in nanoseconds of two bodies run in turn in the same loop.
struct PairTimes {
    double oursNs = 0, anchorNs = 0;
    double ratio() const { return anchorNs > 0 ? oursNs / anchorNs : 0; }
};

// Runs ours, then the anchor, once per iteration and times them apart, so that a loaded machine weighs
// on both alike.
template <typename Ours, typename Anchor> PairTimes TimedPair(benchmark::State& state, Ours ours, Anchor anchor) {
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, anchorTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        anchor();
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        anchorTime += t2 - t1;
    }
    PairTimes times;
    if (state.iterations()) {
        const double n = double(state.iterations());
        times.oursNs = std::chrono::duration<double, std::nano>(oursTime).count() / n;
        times.anchorNs = std::chrono::duration<double, std::nano>(anchorTime).count() / n;
    }
    return times;
}
