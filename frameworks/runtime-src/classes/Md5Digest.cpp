#include "Md5Digest.h"

#include <cstring>

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int kShift[64] = {
    7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
    14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
    4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21,
};

inline uint32_t rotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

void encodeLittleEndian(unsigned char* out, const uint32_t* in, std::size_t words) {
    for (std::size_t i = 0; i < words; ++i) {
        out[i * 4] = static_cast<unsigned char>(in[i]);
        out[i * 4 + 1] = static_cast<unsigned char>(in[i] >> 8);
        out[i * 4 + 2] = static_cast<unsigned char>(in[i] >> 16);
        out[i * 4 + 3] = static_cast<unsigned char>(in[i] >> 24);
    }
}

} // namespace

Md5Digest::Md5Digest() : _state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

Md5Digest::Md5Digest(const std::string& text) : Md5Digest() {
    update(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    finalize();
}

void Md5Digest::transform(const unsigned char block[64]) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;

    uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        const uint32_t next = d;
        d = c;
        c = b;
        b = b + rotateLeft(a + f + kSine[i] + m[g], kShift[i]);
        a = next;
    }
    _state[0] += a;
    _state[1] += b;
    _state[2] += c;
    _state[3] += d;
}

void Md5Digest::update(const unsigned char* bytes, std::size_t length) {
    if (_finished || length == 0) return;
    std::size_t index = (_count[0] >> 3) & 0x3F;
    const uint64_t bits = (uint64_t(_count[1]) << 32 | _count[0]) + (uint64_t(length) << 3);
    _count[0] = static_cast<uint32_t>(bits);
    _count[1] = static_cast<uint32_t>(bits >> 32);

    std::size_t done = 0;
    const std::size_t room = 64 - index;
    if (length >= room) {
        std::memcpy(_buffer + index, bytes, room);
        transform(_buffer);
        for (done = room; done + 64 <= length; done += 64)
            transform(bytes + done);
        index = 0;
    }
    std::memcpy(_buffer + index, bytes + done, length - done);
}

void Md5Digest::finalize() {
    if (_finished) return;
    unsigned char bitCount[8];
    encodeLittleEndian(bitCount, _count, 2);

    static const unsigned char padding[64] = {0x80};
    const std::size_t index = (_count[0] >> 3) & 0x3F;
    const std::size_t padLength = index < 56 ? 56 - index : 120 - index;
    update(padding, padLength);
    update(bitCount, 8);
    encodeLittleEndian(_digest, _state, 4);

    std::memset(_buffer, 0, sizeof _buffer);
    _count[0] = _count[1] = 0;
    _finished = true;
}

std::string Md5Digest::hexDigest() const {
    if (!_finished) return std::string();
    static const char digits[] = "0123456789ABCDEF";
    std::string hex(32, '0');
    for (int i = 0; i < 16; ++i) {
        hex[i * 2] = digits[_digest[i] >> 4];
        hex[i * 2 + 1] = digits[_digest[i] & 0x0F];
    }
    return hex;
}

std::string Md5Hex(const std::string& text) {
    return Md5Digest(text).hexDigest();
}
