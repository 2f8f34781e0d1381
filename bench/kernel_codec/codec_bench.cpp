// EncodePacket + DecodePacket of one packet against memcpy of the same bytes (the anchor).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "BenchTiming.h"
#include "PacketCodec.h"

namespace {

constexpr size_t kPacketSize = 4096;
// Written only by BM_MutexDequeAnchor-style anchor below and read by BM_EncodeDecode; it stays 0
// until BM_MemcpyAnchor has run, and then no ratio is reported.
double g_anchorNs = 0;

void BM_MemcpyAnchor(benchmark::State& state) {
    std::vector<uint8_t> source(kPacketSize, 0x5A), target(kPacketSize);
    g_anchorNs = TimedLoop(state, [&] {
        std::memcpy(target.data(), source.data(), kPacketSize);
        // Copying there and back moves the packet twice per iteration, matching the two passes of
        // encode plus decode.
        std::memcpy(source.data(), target.data(), kPacketSize);
        benchmark::DoNotOptimize(source.data());
        benchmark::ClobberMemory();
    });
    // Counts the packet once per iteration, as BM_EncodeDecode does, even though two copies were
    // made.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPacketSize));
}
BENCHMARK(BM_MemcpyAnchor);

void BM_EncodeDecode(benchmark::State& state) {
    std::vector<uint8_t> packet(kPacketSize);
    for (size_t i = 0; i < kPacketSize; ++i)
        packet[i] = uint8_t(i * 7);
    double ns = TimedLoop(state, [&] {
        EncodePacket(packet.data(), kPacketSize);
        DecodePacket(packet.data(), kPacketSize);
        // DoNotOptimize and ClobberMemory keep the compiler from discarding the in-place work.
        benchmark::DoNotOptimize(packet.data());
        benchmark::ClobberMemory();
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPacketSize));
    // How many times slower than copying the same bytes twice.
    if (g_anchorNs > 0) state.counters["ratio_vs_memcpy"] = ns / g_anchorNs;
}
BENCHMARK(BM_EncodeDecode);

} // namespace
