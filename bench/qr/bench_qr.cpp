// QrEncoder::encodeData against its anchor, libqrencode's QRcode_encodeString, on the same text at the
// same level in the same loop. Both do the same work: split the text into mode segments, pick the
// smallest version that holds it, add the Reed-Solomon codewords, place the modules and choose the
// mask by scoring all eight. The counter "vs_libqrencode" is the ratio of the two times (ours / anchor).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include <qrencode.h>

#include "QrEncoder.h"

namespace {

// Lower-case words and spaces: byte mode for both encoders.
std::string words(size_t length) {
    std::string text;
    unsigned state = 12345;
    while (text.size() < length) {
        state = state * 1103515245u + 12345u;
        const unsigned r = (state >> 16) % 27;
        text += r == 26 ? ' ' : static_cast<char>('a' + r);
    }
    return text;
}

// Chinese characters with the odd digit, in UTF-8: bytes marked UTF-8 for ours, byte mode for both.
std::string chinese(size_t length) {
    static const char* const kUnits[] = {"\xE4\xB8\xAD", "\xE6\x96\x87", "\xE6\xB1\x89", "\xE5\xAD\x97",
                                         "\xE4\xB8\x81", "\xE4\xBA\x8C", "\xE7\xBB\xB4", "7"};
    std::string text;
    unsigned state = 54321;
    while (text.size() + 3 <= length) {
        state = state * 1103515245u + 12345u;
        text += kUnits[(state >> 16) % 8];
    }
    return text;
}

void runCase(benchmark::State& state, const std::string& text, int level, QRecLevel anchorLevel) {
    using Clock = std::chrono::steady_clock;
    auto encoder = std::make_unique<QrEncoder>();
    QRcode* check = QRcode_encodeString(text.c_str(), 0, anchorLevel, QR_MODE_8, 1);
    if (!check || !encoder->encodeData(level, 0, true, -1, text.c_str(), 0)) {
        if (check) QRcode_free(check);
        state.SkipWithError("a text did not encode");
        return;
    }
    state.counters["ours_version"] = encoder->getVersion();
    state.counters["anchor_version"] = check->version;
    QRcode_free(check);
    Clock::duration ours{}, anchor{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(encoder->encodeData(level, 0, true, -1, text.c_str(), 0));
        const auto t1 = Clock::now();
        QRcode* code = QRcode_encodeString(text.c_str(), 0, anchorLevel, QR_MODE_8, 1);
        benchmark::DoNotOptimize(code);
        QRcode_free(code);
        const auto t2 = Clock::now();
        ours += t1 - t0;
        anchor += t2 - t1;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ours_us"] = std::chrono::duration<double, std::micro>(ours).count() / iterations;
    state.counters["libqrencode_us"] = std::chrono::duration<double, std::micro>(anchor).count() / iterations;
    state.counters["vs_libqrencode"] =
        std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(anchor).count();
}

void BM_UrlAtM(benchmark::State& state) {
    runCase(state, "https://www.example.com/games/fish/room?id=1024&user=alice", 1, QR_ECLEVEL_M);
}

void BM_1000BytesAtL(benchmark::State& state) {
    runCase(state, words(1000), 0, QR_ECLEVEL_L);
}

void BM_2953BytesAtL(benchmark::State& state) {
    runCase(state, words(2953), 0, QR_ECLEVEL_L);
}

void BM_1000BytesOfChineseAtL(benchmark::State& state) {
    runCase(state, chinese(1000), 0, QR_ECLEVEL_L);
}

BENCHMARK(BM_UrlAtM);
BENCHMARK(BM_1000BytesAtL);
BENCHMARK(BM_2953BytesAtL);
BENCHMARK(BM_1000BytesOfChineseAtL);

} // namespace
