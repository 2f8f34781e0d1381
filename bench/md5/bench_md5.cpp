// Md5Hex against its anchor, OpenSSL's one-shot MD5() with the same upper-case hex form, on the same
// input in the same loop: both digest the whole input in one call and format 32 hex digits, so the
// work is the same (the EVP interface would add its per-call context set-up to the anchor). The
// counter "vs_openssl" is the ratio of the two times (Md5Hex / MD5()); 1 or below is the goal.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchTiming.h"
#include "Md5Digest.h"
#include "OpensslMd5Hex.h"

namespace {

std::string input(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 131 + 7);
    return bytes;
}

void BM_Md5HexVsOpenSsl(benchmark::State& state) {
    const std::string bytes = input(static_cast<std::size_t>(state.range(0)));
    if (Md5Hex(bytes) != opensslMd5Hex(bytes)) {
        state.SkipWithError("digests differ");
        return;
    }
    const PairTimes times = TimedPair(
        state, [&] { benchmark::DoNotOptimize(Md5Hex(bytes)); },
        [&] { benchmark::DoNotOptimize(opensslMd5Hex(bytes)); });
    state.counters["md5hex_ns"] = times.oursNs;
    state.counters["openssl_ns"] = times.anchorNs;
    state.counters["vs_openssl"] = times.ratio();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_Md5HexVsOpenSsl)->Arg(16)->Arg(1024)->Arg(8192)->Arg(1 << 20);

} // namespace
