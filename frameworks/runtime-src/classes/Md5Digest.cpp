/*
 * Computes MD5 in one pass over a whole string, or incrementally through update and finalize. Both
 * paths feed whole 64-byte blocks to transformBlocks and pass the leftover bytes and the bit count
 * to finishTail, which pads and runs the last one or two blocks. The incremental path keeps a
 * partial block in _buffer and a 64-bit bit count split across _count. Once _finished is set,
 * update is ignored, finalize does nothing and hexDigest returns the stored digest.
 */
#include "Md5Digest.h"

#include <cstring>

namespace {

// Callers pass only the fixed shift amounts 4 to 23, so the right shift by 32 - n stays between 9
// and 28 bits.
inline uint32_t rotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// memcpy needs no alignment, so blocks can be read in place from any string; on other byte orders
// the word is assembled from its bytes, low byte first.
inline uint32_t loadLe32(const unsigned char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
#else
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
#endif
}

void storeLe32(unsigned char* out, uint32_t word) {
    out[0] = static_cast<unsigned char>(word);
    out[1] = static_cast<unsigned char>(word >> 8);
    out[2] = static_cast<unsigned char>(word >> 16);
    out[3] = static_cast<unsigned char>(word >> 24);
}

// The four rounds of RFC 1321 in their cheaper equivalent forms: F and G as one select each, G's two
// halves added apart (their bits never overlap) so they need not wait for b, H grouped so that each
// pair of steps shares one exclusive-or, and I without a second negation.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_H(x, y, z) (((x) ^ (y)) ^ (z))
#define MD5_H2(x, y, z) ((x) ^ ((y) ^ (z)))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
#define MD5_STEP(f, a, b, c, d, m, t, s)                                                                  \
    a += f(b, c, d) + (m) + (t);                                                                          \
    a = rotateLeft(a, s) + (b);
#define MD5_STEP_G(a, b, c, d, m, t, s)                                                                   \
    a += (m) + (t) + ((c) & ~(d));                                                                        \
    a += (b) & (d);                                                                                       \
    a = rotateLeft(a, s) + (b);

// Runs the compression over whole 64-byte blocks read in place, each message word loaded once.
void transformBlocks(uint32_t state[4], const unsigned char* p, std::size_t blocks) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; blocks > 0; --blocks, p += 64) {
        uint32_t m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = loadLe32(p + i * 4);
        // The block's starting values, added back after the 64 steps as the compression requires.
        const uint32_t aa = a, bb = b, cc = c, dd = d;

        // Each step writes the register given first, and the next step takes that register as its
        // b, so the four roles rotate without any copying.
        MD5_STEP(MD5_F, a, b, c, d, m[0], 0xd76aa478, 7)
        MD5_STEP(MD5_F, d, a, b, c, m[1], 0xe8c7b756, 12)
        MD5_STEP(MD5_F, c, d, a, b, m[2], 0x242070db, 17)
        MD5_STEP(MD5_F, b, c, d, a, m[3], 0xc1bdceee, 22)
        MD5_STEP(MD5_F, a, b, c, d, m[4], 0xf57c0faf, 7)
        MD5_STEP(MD5_F, d, a, b, c, m[5], 0x4787c62a, 12)
        MD5_STEP(MD5_F, c, d, a, b, m[6], 0xa8304613, 17)
        MD5_STEP(MD5_F, b, c, d, a, m[7], 0xfd469501, 22)
        MD5_STEP(MD5_F, a, b, c, d, m[8], 0x698098d8, 7)
        MD5_STEP(MD5_F, d, a, b, c, m[9], 0x8b44f7af, 12)
        MD5_STEP(MD5_F, c, d, a, b, m[10], 0xffff5bb1, 17)
        MD5_STEP(MD5_F, b, c, d, a, m[11], 0x895cd7be, 22)
        MD5_STEP(MD5_F, a, b, c, d, m[12], 0x6b901122, 7)
        MD5_STEP(MD5_F, d, a, b, c, m[13], 0xfd987193, 12)
        MD5_STEP(MD5_F, c, d, a, b, m[14], 0xa679438e, 17)
        MD5_STEP(MD5_F, b, c, d, a, m[15], 0x49b40821, 22)

        MD5_STEP_G(a, b, c, d, m[1], 0xf61e2562, 5)
        MD5_STEP_G(d, a, b, c, m[6], 0xc040b340, 9)
        MD5_STEP_G(c, d, a, b, m[11], 0x265e5a51, 14)
        MD5_STEP_G(b, c, d, a, m[0], 0xe9b6c7aa, 20)
        MD5_STEP_G(a, b, c, d, m[5], 0xd62f105d, 5)
        MD5_STEP_G(d, a, b, c, m[10], 0x02441453, 9)
        MD5_STEP_G(c, d, a, b, m[15], 0xd8a1e681, 14)
        MD5_STEP_G(b, c, d, a, m[4], 0xe7d3fbc8, 20)
        MD5_STEP_G(a, b, c, d, m[9], 0x21e1cde6, 5)
        MD5_STEP_G(d, a, b, c, m[14], 0xc33707d6, 9)
        MD5_STEP_G(c, d, a, b, m[3], 0xf4d50d87, 14)
        MD5_STEP_G(b, c, d, a, m[8], 0x455a14ed, 20)
        MD5_STEP_G(a, b, c, d, m[13], 0xa9e3e905, 5)
        MD5_STEP_G(d, a, b, c, m[2], 0xfcefa3f8, 9)
        MD5_STEP_G(c, d, a, b, m[7], 0x676f02d9, 14)
        MD5_STEP_G(b, c, d, a, m[12], 0x8d2a4c8a, 20)

        MD5_STEP(MD5_H, a, b, c, d, m[5], 0xfffa3942, 4)
        MD5_STEP(MD5_H2, d, a, b, c, m[8], 0x8771f681, 11)
        MD5_STEP(MD5_H, c, d, a, b, m[11], 0x6d9d6122, 16)
        MD5_STEP(MD5_H2, b, c, d, a, m[14], 0xfde5380c, 23)
        MD5_STEP(MD5_H, a, b, c, d, m[1], 0xa4beea44, 4)
        MD5_STEP(MD5_H2, d, a, b, c, m[4], 0x4bdecfa9, 11)
        MD5_STEP(MD5_H, c, d, a, b, m[7], 0xf6bb4b60, 16)
        MD5_STEP(MD5_H2, b, c, d, a, m[10], 0xbebfbc70, 23)
        MD5_STEP(MD5_H, a, b, c, d, m[13], 0x289b7ec6, 4)
        MD5_STEP(MD5_H2, d, a, b, c, m[0], 0xeaa127fa, 11)
        MD5_STEP(MD5_H, c, d, a, b, m[3], 0xd4ef3085, 16)
        MD5_STEP(MD5_H2, b, c, d, a, m[6], 0x04881d05, 23)
        MD5_STEP(MD5_H, a, b, c, d, m[9], 0xd9d4d039, 4)
        MD5_STEP(MD5_H2, d, a, b, c, m[12], 0xe6db99e5, 11)
        MD5_STEP(MD5_H, c, d, a, b, m[15], 0x1fa27cf8, 16)
        MD5_STEP(MD5_H2, b, c, d, a, m[2], 0xc4ac5665, 23)

        MD5_STEP(MD5_I, a, b, c, d, m[0], 0xf4292244, 6)
        MD5_STEP(MD5_I, d, a, b, c, m[7], 0x432aff97, 10)
        MD5_STEP(MD5_I, c, d, a, b, m[14], 0xab9423a7, 15)
        MD5_STEP(MD5_I, b, c, d, a, m[5], 0xfc93a039, 21)
        MD5_STEP(MD5_I, a, b, c, d, m[12], 0x655b59c3, 6)
        MD5_STEP(MD5_I, d, a, b, c, m[3], 0x8f0ccc92, 10)
        MD5_STEP(MD5_I, c, d, a, b, m[10], 0xffeff47d, 15)
        MD5_STEP(MD5_I, b, c, d, a, m[1], 0x85845dd1, 21)
        MD5_STEP(MD5_I, a, b, c, d, m[8], 0x6fa87e4f, 6)
        MD5_STEP(MD5_I, d, a, b, c, m[15], 0xfe2ce6e0, 10)
        MD5_STEP(MD5_I, c, d, a, b, m[6], 0xa3014314, 15)
        MD5_STEP(MD5_I, b, c, d, a, m[13], 0x4e0811a1, 21)
        MD5_STEP(MD5_I, a, b, c, d, m[4], 0xf7537e82, 6)
        MD5_STEP(MD5_I, d, a, b, c, m[11], 0xbd3af235, 10)
        MD5_STEP(MD5_I, c, d, a, b, m[2], 0x2ad7d2bb, 15)
        MD5_STEP(MD5_I, b, c, d, a, m[9], 0xeb86d391, 21)

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef MD5_F
#undef MD5_H
#undef MD5_H2
#undef MD5_I
#undef MD5_STEP
#undef MD5_STEP_G

// RFC 1321's final step over the bytes that did not fill a block: 0x80, zeros to 56 modulo 64, the
// bit count as 8 little-endian bytes; then the state as the 16 digest bytes.
void finishTail(uint32_t state[4], const unsigned char* tail, std::size_t tailLength, uint64_t bits,
                unsigned char digest[16]) {
    // Room for two blocks: a tail of 56 to 63 bytes leaves no space for the 8-byte length after
    // the 0x80 byte, so the padding spills into a second block.
    unsigned char last[128];
    // A 55-byte tail puts 0x80 at 55 and the length at 56 to 63 in one block; a 56-byte tail puts
    // 0x80 at 56, zeros at 57 to 119 and the length at 120 to 127 in two blocks.
    const std::size_t blocks = tailLength < 56 ? 1 : 2;
    std::memcpy(last, tail, tailLength);
    last[tailLength] = 0x80;
    std::memset(last + tailLength + 1, 0, blocks * 64 - 8 - tailLength - 1);
    // The low word of the bit count goes first, then the high word, both little-endian.
    storeLe32(last + blocks * 64 - 8, static_cast<uint32_t>(bits));
    storeLe32(last + blocks * 64 - 4, static_cast<uint32_t>(bits >> 32));
    transformBlocks(state, last, blocks);
    for (int i = 0; i < 4; ++i)
        storeLe32(digest + i * 4, state[i]);
}

// The whole digest of bytes in one pass: whole blocks read in place, only the tail copied.
void digestWhole(const std::string& text, uint32_t state[4], unsigned char digest[16]) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // A 130-byte string gives two whole blocks read in place, then a 2-byte tail with a bit count
    // of 1040.
    const std::size_t whole = text.size() / 64;
    transformBlocks(state, bytes, whole);
    finishTail(state, bytes + whole * 64, text.size() % 64, uint64_t(text.size()) << 3, digest);
}

std::string hexOf(const unsigned char digest[16]) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex(32, '0');
    for (int i = 0; i < 16; ++i) {
        hex[i * 2] = digits[digest[i] >> 4];
        hex[i * 2 + 1] = digits[digest[i] & 0x0F];
    }
    return hex;
}

// RFC 1321's initial chaining values, copied into each new computation.
constexpr uint32_t kInitialState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

} // namespace

Md5Digest::Md5Digest() : _state{kInitialState[0], kInitialState[1], kInitialState[2], kInitialState[3]} {}

// Finished at construction: later update calls are ignored and finalize returns at once, so the
// digest stays as computed.
Md5Digest::Md5Digest(const std::string& text) : Md5Digest() {
    digestWhole(text, _state, _digest);
    _finished = true;
}

void Md5Digest::update(const unsigned char* bytes, std::size_t length) {
    // Bytes given after finalize are dropped rather than starting a new digest.
    if (_finished || length == 0) return;
    // Bytes already waiting in _buffer: after 100 bytes, (800 >> 3) & 63 = 36. The low word is
    // enough, since the position within a block depends only on bits 3 to 8 of the count.
    std::size_t index = (_count[0] >> 3) & 0x3F;
    // Adding in one 64-bit value carries the low word's overflow into the high word; the count
    // wraps modulo 2^64 bits.
    const uint64_t bits = (uint64_t(_count[1]) << 32 | _count[0]) + (uint64_t(length) << 3);
    _count[0] = static_cast<uint32_t>(bits);
    _count[1] = static_cast<uint32_t>(bits >> 32);

    if (index) {
        const std::size_t room = 64 - index;
        if (length < room) {
            std::memcpy(_buffer + index, bytes, length);
            return;
        }
        std::memcpy(_buffer + index, bytes, room);
        // The buffer is now full and is compressed before any block of the input is read in place.
        transformBlocks(_state, _buffer, 1);
        bytes += room;
        length -= room;
    }
    transformBlocks(_state, bytes, length / 64);
    // The remaining bytes, fewer than 64, go to the start of the buffer, which holds nothing at
    // this point: either index was 0 or the buffered block was just consumed.
    std::memcpy(_buffer, bytes + length / 64 * 64, length % 64);
}

void Md5Digest::finalize() {
    if (_finished) return;
    // The tail length comes from the same count: after 100 bytes, the 36 buffered bytes and 800
    // bits go to finishTail.
    const uint64_t bits = uint64_t(_count[1]) << 32 | _count[0];
    finishTail(_state, _buffer, (_count[0] >> 3) & 0x3F, bits, _digest);
    std::memset(_buffer, 0, sizeof _buffer);
    _count[0] = _count[1] = 0;
    _finished = true;
}

std::string Md5Digest::hexDigest() const {
    // Empty until finalize or the one-pass constructor has run.
    return _finished ? hexOf(_digest) : std::string();
}

std::string Md5Hex(const std::string& text) {
    // The same digest as Md5Digest(text), without the object's buffers.
    uint32_t state[4] = {kInitialState[0], kInitialState[1], kInitialState[2], kInitialState[3]};
    unsigned char digest[16];
    digestWhole(text, state, digest);
    return hexOf(digest);
}
