// One AES-128 block: AESEncrypt against its anchor, OpenSSL's AES-128-ECB through EVP with a
// prepared context, on the same block in the same loop. The anchor is the same work: one 16-byte
// block through ten rounds under an expanded key (and, for the key rows, the key expansion too).
// Run it with AES-NI masked off so that OpenSSL uses its table implementation:
//   OPENSSL_ia32cap="~0x200000200000000" bench/bench_aes
// The counter "vs_openssl" is the ratio of the two times (AESEncrypt / OpenSSL): below 1 is faster.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include <openssl/evp.h>

#include "AESEncrypt.h"

namespace {

using Clock = std::chrono::steady_clock;

const unsigned char kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

bool tableImplementation(benchmark::State& state) {
    const char* mask = std::getenv("OPENSSL_ia32cap");
    if (!mask || std::string(mask) != "~0x200000200000000") {
        state.SkipWithError("run with OPENSSL_ia32cap=\"~0x200000200000000\" (AES-NI off)");
        return false;
    }
    return true;
}

void report(benchmark::State& state, Clock::duration ours, Clock::duration anchor) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["aes_ns"] = std::chrono::duration<double, std::nano>(ours).count() / iterations;
    state.counters["openssl_ns"] = std::chrono::duration<double, std::nano>(anchor).count() / iterations;
    state.counters["vs_openssl"] =
        std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(anchor).count();
}

// Times batch calls of each side per iteration, ours first, and reports the time per call.
template <class Ours, class Anchor>
void compare(benchmark::State& state, int batch, Ours ours, Anchor anchor) {
    Clock::duration oursTime{}, anchorTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i)
            ours(i);
        const auto t1 = Clock::now();
        for (int i = 0; i < batch; ++i)
            anchor(i);
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        anchorTime += t2 - t1;
    }
    report(state, oursTime / batch, anchorTime / batch);
}

// Each side turns its own block over and over (the output is the next input), starting equal; the
// blocks are compared at the end.
void blockLoop(benchmark::State& state, bool encrypt) {
    if (!tableImplementation(state)) return;
    AESEncrypt aes(kKey);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    unsigned char ours[16] = {0x32, 0x43, 0xf6, 0xa8, 0x88, 0x5a, 0x30, 0x8d,
                              0x31, 0x31, 0x98, 0xa2, 0xe0, 0x37, 0x07, 0x34};
    unsigned char theirs[16];
    std::memcpy(theirs, ours, 16);
    int length = 0;
    compare(
        state, 64,
        [&](int) {
            encrypt ? aes.Cipher(ours) : aes.InvCipher(ours);
            benchmark::DoNotOptimize(ours);
        },
        [&](int) {
            EVP_CipherUpdate(ctx, theirs, &length, theirs, 16);
            benchmark::DoNotOptimize(theirs);
        });
    EVP_CIPHER_CTX_free(ctx);
    if (std::memcmp(ours, theirs, 16) != 0) state.SkipWithError("blocks differ");
}

void BM_AesCipherBlock(benchmark::State& state) {
    blockLoop(state, true);
}

void BM_AesInvCipherBlock(benchmark::State& state) {
    blockLoop(state, false);
}

// What AesCipher does per call: a new key, then one block.
void BM_AesKeyAndBlock(benchmark::State& state) {
    if (!tableImplementation(state)) return;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    unsigned char oursKey[16], theirsKey[16], ours[16] = {}, theirs[16] = {};
    std::memcpy(oursKey, kKey, 16);
    std::memcpy(theirsKey, kKey, 16);
    int length = 0;
    compare(
        state, 16,
        [&](int i) {
            oursKey[i] ^= 0x5a;
            AESEncrypt(oursKey).Cipher(ours);
            benchmark::DoNotOptimize(ours);
        },
        [&](int i) {
            theirsKey[i] ^= 0x5a;
            EVP_EncryptInit_ex(ctx, nullptr, nullptr, theirsKey, nullptr);
            EVP_EncryptUpdate(ctx, theirs, &length, theirs, 16);
            benchmark::DoNotOptimize(theirs);
        });
    EVP_CIPHER_CTX_free(ctx);
    if (std::memcmp(ours, theirs, 16) != 0) state.SkipWithError("blocks differ");
}

BENCHMARK(BM_AesCipherBlock);
BENCHMARK(BM_AesInvCipherBlock);
BENCHMARK(BM_AesKeyAndBlock);

} // namespace
