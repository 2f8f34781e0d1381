// Pushing and reading back a 40-field CCmd_Data packet (ns per packet), against an anchor doing the
// same work by hand in the same run: a zero-filled byte buffer allocated per packet, the same 40 fields
// copied in and out in order, and each text converted UTF-8 -> UTF-16LE into its zero-filled 16-unit
// field and back UTF-16LE -> UTF-8 up to its first zero unit with a plain loop (valid text assumed, as
// a hand-written loop would). "ratio_vs_same_work" is CCmd_Data's time over the anchor's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "BenchTiming.h"
#include "CCmd_Data.h"
#include "base/AutoreleasePool.h"

using cocos2d::CCmd_Data;

namespace {

// The text of every string field, opaque to the optimiser for both packets.
std::string g_text = "play";

// UTF-8 into a zero-filled field of `units` UTF-16LE units, whole characters that fit.
void PlainToUtf16(const char* text, size_t length, uint8_t* field, size_t units) {
    std::memset(field, 0, units * 2);
    size_t at = 0;
    for (size_t i = 0; i < length && at < units;) {
        const uint8_t c = uint8_t(text[i]);
        uint32_t code;
        if (c < 0x80) {
            code = c, i += 1;
        } else if (c < 0xE0) {
            code = (c & 0x1Fu) << 6 | (uint8_t(text[i + 1]) & 0x3Fu), i += 2;
        } else {
            code = (c & 0x0Fu) << 12 | (uint8_t(text[i + 1]) & 0x3Fu) << 6 | (uint8_t(text[i + 2]) & 0x3Fu), i += 3;
        }
        field[at * 2] = uint8_t(code), field[at * 2 + 1] = uint8_t(code >> 8), ++at;
    }
}

// UTF-16LE units back to UTF-8, up to the first zero unit.
void PlainToUtf8(const uint8_t* field, size_t units, std::string* text) {
    text->clear();
    for (size_t at = 0; at < units; ++at) {
        const uint32_t code = field[at * 2] | uint32_t(field[at * 2 + 1]) << 8;
        if (code == 0) break;
        if (code < 0x80) {
            *text += char(code);
        } else if (code < 0x800) {
            *text += char(0xC0 | code >> 6), *text += char(0x80 | (code & 0x3F));
        } else {
            *text += char(0xE0 | code >> 12), *text += char(0x80 | (code >> 6 & 0x3F)), *text += char(0x80 | (code & 0x3F));
        }
    }
}

// The 40 fields: 10 rounds of byte, int, score and a 16-unit string.
__attribute__((noinline)) int64_t SameWorkPacket() {
    std::unique_ptr<uint8_t[]> area(new uint8_t[450]());
    size_t at = 0;
    for (int round = 0; round < 10; ++round) {
        uint8_t b = uint8_t(round);
        int32_t i = round * 1000;
        int64_t s = int64_t(round) << 40;
        std::memcpy(area.get() + at, &b, 1), at += 1;
        std::memcpy(area.get() + at, &i, 4), at += 4;
        std::memcpy(area.get() + at, &s, 8), at += 8;
        PlainToUtf16(g_text.data(), g_text.size(), area.get() + at, 16), at += 32;
    }
    int64_t sum = 0;
    at = 0;
    std::string text;
    for (int round = 0; round < 10; ++round) {
        uint8_t b;
        int32_t i;
        int64_t s;
        std::memcpy(&b, area.get() + at, 1), at += 1;
        std::memcpy(&i, area.get() + at, 4), at += 4;
        std::memcpy(&s, area.get() + at, 8), at += 8;
        PlainToUtf8(area.get() + at, 16, &text), at += 32;
        sum += b + i + s + text[0];
    }
    return sum;
}

// CCmd_Data's packet: the same 40 fields pushed, then read back.
__attribute__((noinline)) int64_t CmdDataPacket() {
    CCmd_Data* data = CCmd_Data::create(450);
    for (int round = 0; round < 10; ++round) {
        uint8_t b = uint8_t(round);
        int32_t i = round * 1000;
        int64_t s = int64_t(round) << 40;
        data->append(&b, 1);
        data->append(&i, 4);
        data->append(&s, 8);
        data->pushString(g_text.data(), g_text.size(), 16);
    }
    data->m_wPosition = 0;
    int64_t sum = 0;
    std::string text;
    for (int round = 0; round < 10; ++round) {
        uint8_t b = 0;
        int32_t i = 0;
        int64_t s = 0;
        data->read(&b, 1);
        data->read(&i, 4);
        data->read(&s, 8);
        data->readString(16, &text);
        sum += b + i + s + text[0];
    }
    cocos2d::AutoreleasePool::getInstance()->clear();
    return sum;
}

void BM_CmdDataPushAndRead(benchmark::State& state) {
    if (CmdDataPacket() != SameWorkPacket()) {
        state.SkipWithError("the packets differ");
        return;
    }
    const PairTimes times = TimedPair(
        state, [] { benchmark::DoNotOptimize(CmdDataPacket()); }, [] { benchmark::DoNotOptimize(SameWorkPacket()); });
    state.counters["ns_per_packet"] = times.oursNs;
    state.counters["anchor_ns_per_packet"] = times.anchorNs;
    state.counters["ratio_vs_same_work"] = times.ratio();
}
BENCHMARK(BM_CmdDataPushAndRead);

} // namespace
