// Pushing and reading back a 40-field CCmd_Data packet (ns per packet), against copying the same
// 40 fields into and out of a plain byte array (the anchor).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "BenchTiming.h"
#include "CCmd_Data.h"
#include "base/AutoreleasePool.h"

using cocos2d::CCmd_Data;

namespace {

double g_anchorNs = 0;

// The 40 fields: 10 rounds of byte, int, score and a 16-unit string.
void BM_RawFieldsAnchor(benchmark::State& state) {
    uint8_t area[1024];
    uint8_t text[32] = {'p', 0, 'l', 0, 'a', 0, 'y', 0};
    g_anchorNs = TimedLoop(state, [&] {
        size_t at = 0;
        for (int round = 0; round < 10; ++round) {
            uint8_t b = uint8_t(round);
            int32_t i = round * 1000;
            int64_t s = int64_t(round) << 40;
            std::memcpy(area + at, &b, 1), at += 1;
            std::memcpy(area + at, &i, 4), at += 4;
            std::memcpy(area + at, &s, 8), at += 8;
            std::memcpy(area + at, text, 32), at += 32;
        }
        int64_t sum = 0;
        at = 0;
        for (int round = 0; round < 10; ++round) {
            uint8_t b;
            int32_t i;
            int64_t s;
            std::memcpy(&b, area + at, 1), at += 1;
            std::memcpy(&i, area + at, 4), at += 4;
            std::memcpy(&s, area + at, 8), at += 8;
            std::memcpy(text, area + at, 32), at += 32;
            sum += b + i + s + text[0];
        }
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(BM_RawFieldsAnchor);

void BM_CmdDataPushAndRead(benchmark::State& state) {
    double ns = TimedLoop(state, [&] {
        CCmd_Data* data = CCmd_Data::create(450);
        for (int round = 0; round < 10; ++round) {
            uint8_t b = uint8_t(round);
            int32_t i = round * 1000;
            int64_t s = int64_t(round) << 40;
            data->append(&b, 1);
            data->append(&i, 4);
            data->append(&s, 8);
            data->pushString("play", 4, 16);
        }
        data->m_wPosition = 0;
        int64_t sum = 0;
        std::string text;
        for (int round = 0; round < 10; ++round) {
            uint8_t b;
            int32_t i;
            int64_t s;
            data->read(&b, 1);
            data->read(&i, 4);
            data->read(&s, 8);
            data->readString(16, &text);
            sum += b + i + s + text[0];
        }
        benchmark::DoNotOptimize(sum);
        cocos2d::AutoreleasePool::getInstance()->clear();
    });
    state.counters["ns_per_packet"] = ns;
    if (g_anchorNs > 0) state.counters["ratio_vs_raw"] = ns / g_anchorNs;
}
BENCHMARK(BM_CmdDataPushAndRead);

} // namespace
