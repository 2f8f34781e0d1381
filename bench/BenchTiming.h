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
