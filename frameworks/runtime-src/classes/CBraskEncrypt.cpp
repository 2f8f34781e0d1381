/*
 * Text transforms over char16_t strings: an MD5 digest written as 32 uppercase hex digits, a
 * byte-wise substitution through the build's scramble and unscramble tables, and a reversible XOR
 * hex encoding. The MD5 helpers run in context, update, final order: md5Update gathers input into
 * 64-byte blocks for md5Block, and md5Final pads and appends the bit length. The substitution and
 * XOR methods write a NUL-terminated result into the caller's buffer of capacity units. They
 * return false when it is too small or the input does not fit the format.
 */
#include "CBraskEncrypt.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "BuildSettings.h"
#include "TextConversions.h"

namespace {

// ---- MD5 (RFC 1321), the scrambler's own ----------------------------------------------------------

struct Md5Context {
    // When count[0] wraps, md5Update carries into count[1], so md5Final can write both words as
    // one 64-bit length.
    uint32_t count[2] = {0, 0}; // bits so far, low word first
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    unsigned char buffer[64] = {};
};

// Padding is one 0x80 byte; the other 63 are zero by aggregate initialization.
constexpr unsigned char kPadding[64] = {0x80};

// Only called with shifts from 4 to 23, so neither shift reaches 32.
inline uint32_t rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// One operation of each round: a = b + ((a + f(b, c, d) + x + t) <<< s).
inline void ff(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
    a = b + rotl(a + ((b & c) | (~b & d)) + x + t, s);
}
inline void gg(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
    a = b + rotl(a + ((b & d) | (c & ~d)) + x + t, s);
}
inline void hh(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
    a = b + rotl(a + (b ^ c ^ d) + x + t, s);
}
inline void ii(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
    a = b + rotl(a + (c ^ (b | ~d)) + x + t, s);
}

// Reads the block as 16 little-endian words, runs four rounds of 16 steps on a copy of the state,
// then adds the copy back word by word.
void md5Block(uint32_t state[4], const unsigned char block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
               uint32_t(block[4 * i + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    ff(a, b, c, d, x[0], 7, 0xd76aa478), ff(d, a, b, c, x[1], 12, 0xe8c7b756);
    ff(c, d, a, b, x[2], 17, 0x242070db), ff(b, c, d, a, x[3], 22, 0xc1bdceee);
    ff(a, b, c, d, x[4], 7, 0xf57c0faf), ff(d, a, b, c, x[5], 12, 0x4787c62a);
    ff(c, d, a, b, x[6], 17, 0xa8304613), ff(b, c, d, a, x[7], 22, 0xfd469501);
    ff(a, b, c, d, x[8], 7, 0x698098d8), ff(d, a, b, c, x[9], 12, 0x8b44f7af);
    ff(c, d, a, b, x[10], 17, 0xffff5bb1), ff(b, c, d, a, x[11], 22, 0x895cd7be);
    ff(a, b, c, d, x[12], 7, 0x6b901122), ff(d, a, b, c, x[13], 12, 0xfd987193);
    ff(c, d, a, b, x[14], 17, 0xa679438e), ff(b, c, d, a, x[15], 22, 0x49b40821);

    gg(a, b, c, d, x[1], 5, 0xf61e2562), gg(d, a, b, c, x[6], 9, 0xc040b340);
    gg(c, d, a, b, x[11], 14, 0x265e5a51), gg(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    gg(a, b, c, d, x[5], 5, 0xd62f105d), gg(d, a, b, c, x[10], 9, 0x02441453);
    gg(c, d, a, b, x[15], 14, 0xd8a1e681), gg(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    gg(a, b, c, d, x[9], 5, 0x21e1cde6), gg(d, a, b, c, x[14], 9, 0xc33707d6);
    gg(c, d, a, b, x[3], 14, 0xf4d50d87), gg(b, c, d, a, x[8], 20, 0x455a14ed);
    gg(a, b, c, d, x[13], 5, 0xa9e3e905), gg(d, a, b, c, x[2], 9, 0xfcefa3f8);
    gg(c, d, a, b, x[7], 14, 0x676f02d9), gg(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    hh(a, b, c, d, x[5], 4, 0xfffa3942), hh(d, a, b, c, x[8], 11, 0x8771f681);
    hh(c, d, a, b, x[11], 16, 0x6d9d6122), hh(b, c, d, a, x[14], 23, 0xfde5380c);
    hh(a, b, c, d, x[1], 4, 0xa4beea44), hh(d, a, b, c, x[4], 11, 0x4bdecfa9);
    hh(c, d, a, b, x[7], 16, 0xf6bb4b60), hh(b, c, d, a, x[10], 23, 0xbebfbc70);
    hh(a, b, c, d, x[13], 4, 0x289b7ec6), hh(d, a, b, c, x[0], 11, 0xeaa127fa);
    hh(c, d, a, b, x[3], 16, 0xd4ef3085), hh(b, c, d, a, x[6], 23, 0x04881d05);
    hh(a, b, c, d, x[9], 4, 0xd9d4d039), hh(d, a, b, c, x[12], 11, 0xe6db99e5);
    hh(c, d, a, b, x[15], 16, 0x1fa27cf8), hh(b, c, d, a, x[2], 23, 0xc4ac5665);

    ii(a, b, c, d, x[0], 6, 0xf4292244), ii(d, a, b, c, x[7], 10, 0x432aff97);
    ii(c, d, a, b, x[14], 15, 0xab9423a7), ii(b, c, d, a, x[5], 21, 0xfc93a039);
    ii(a, b, c, d, x[12], 6, 0x655b59c3), ii(d, a, b, c, x[3], 10, 0x8f0ccc92);
    ii(c, d, a, b, x[10], 15, 0xffeff47d), ii(b, c, d, a, x[1], 21, 0x85845dd1);
    ii(a, b, c, d, x[8], 6, 0x6fa87e4f), ii(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    ii(c, d, a, b, x[6], 15, 0xa3014314), ii(b, c, d, a, x[13], 21, 0x4e0811a1);
    ii(a, b, c, d, x[4], 6, 0xf7537e82), ii(d, a, b, c, x[11], 10, 0xbd3af235);
    ii(c, d, a, b, x[2], 15, 0x2ad7d2bb), ii(b, c, d, a, x[9], 21, 0xeb86d391);

    state[0] += a, state[1] += b, state[2] += c, state[3] += d;
}

void md5Update(Md5Context& context, const unsigned char* input, size_t length) {
    // Bytes already waiting in buffer are the bit count over 8, modulo 64: 100 bytes so far give
    // 800 bits and 36 waiting.
    size_t used = (context.count[0] >> 3) & 63;
    const uint32_t addedBits = static_cast<uint32_t>(length << 3);
    context.count[0] += addedBits;
    // Carries into the high word when the low word wrapped; the next line adds the high bits of
    // length that the 32-bit shift by 3 lost.
    if (context.count[0] < addedBits) ++context.count[1];
    context.count[1] += static_cast<uint32_t>(uint64_t(length) >> 29);
    while (length > 0) {
        const size_t take = std::min(length, 64 - used);
        std::memcpy(context.buffer + used, input, take);
        used += take, input += take, length -= take;
        // A full buffer is hashed at once and emptied, so buffer never holds 64 bytes between
        // calls.
        if (used == 64) md5Block(context.state, context.buffer), used = 0;
    }
}

void md5Final(Md5Context& context, unsigned char digest[16]) {
    unsigned char bits[8];
    // The length is taken before padding, because the padding updates below also add to count.
    for (int i = 0; i < 8; ++i)
        bits[i] = static_cast<unsigned char>(context.count[i / 4] >> (8 * (i % 4)));
    const size_t used = (context.count[0] >> 3) & 63;
    // Pads to 56 bytes modulo 64, so the 8 length bytes end a block. With 10 bytes waiting, 46 are
    // added; with 60 waiting, 60 are added and the padding spills into a second block.
    md5Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
    md5Update(context, bits, 8);
    // The digest is the four state words in little-endian byte order.
    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<unsigned char>(context.state[i / 4] >> (8 * (i % 4)));
}

// ---- Texts --------------------------------------------------------------------------------------

size_t textLength(const char16_t* text) {
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

// Maps each char16_t's low and high bytes separately through table and keeps them in place. Needs
// room for the text plus its NUL; otherwise nothing is written.
bool substitute(const char16_t* text, char16_t* out, size_t capacity, const unsigned char table[256]) {
    const size_t length = textLength(text);
    if (capacity < length + 1) return false;
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<char16_t>(table[text[i] & 0xFF] | table[text[i] >> 8] << 8);
    out[length] = 0;
    return true;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Appends the low 16 bits of value as four uppercase digits, most significant first: 0x3A gives
// 003A.
void appendHex4(std::u16string& out, unsigned int value) {
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(static_cast<char16_t>(kHexDigits[(value >> shift) & 0xF]));
}

// Four hexadecimal digits (either case) as a number; -1 when one is no digit.
long readHex4(const char16_t* digits) {
    long value = 0;
    for (int i = 0; i < 4; ++i) {
        const char16_t c = digits[i];
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            return -1;
        // For example, "00fF" gives 0, 0, 15, 15, which is 255.
        value = value * 16 + digit;
    }
    return value;
}

// Rounds up to a whole cycle of keys; 0 stays 0.
size_t roundUpToKeys(size_t length) {
    return (length + CBraskEncrypt::kXorKeys - 1) / CBraskEncrypt::kXorKeys * CBraskEncrypt::kXorKeys;
}

} // namespace

// The text goes through WideToAnsi and is hashed only up to its first NUL byte; a null text hashes
// as the empty string. Always returns true.
bool CBraskEncrypt::Md5HexW(const char16_t* text, char16_t out[33]) {
    const std::string bytes = text ? WideToAnsi(std::u16string(text)) : std::string();
    Md5Context context;
    md5Update(context, reinterpret_cast<const unsigned char*>(bytes.data()), ::strnlen(bytes.data(), bytes.size()));
    unsigned char digest[16];
    md5Final(context, digest);
    // Each digest byte becomes two uppercase digits, high nibble first, filling out[0] to out[31].
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = static_cast<char16_t>(kHexDigits[digest[i] >> 4]);
        out[2 * i + 1] = static_cast<char16_t>(kHexDigits[digest[i] & 0xF]);
    }
    out[32] = 0;
    return true;
}

// Scrambling and unscrambling share substitute; only the table differs.
bool CBraskEncrypt::ScrambleTextW(const char16_t* text, char16_t* out, size_t capacity) {
    return substitute(text, out, capacity, build_settings::kScrambleTable);
}

bool CBraskEncrypt::UnscrambleTextW(const char16_t* text, char16_t* out, size_t capacity) {
    return substitute(text, out, capacity, build_settings::kUnscrambleTable.bytes);
}

// Writes one group of 8 digits per position: 4 for the key and 4 for the character XORed with that
// key. Keys repeat every kXorKeys positions.
bool CBraskEncrypt::XorHexEncodeW(const char16_t* text, char16_t* out, size_t capacity) {
    const size_t length = textLength(text);
    const size_t positions = roundUpToKeys(length);
    // The length has to fit in the first key's 4 digits, because that key carries it. Capacity has
    // to count the NUL after the 8 digits of each rounded position.
    if (length > 0xFFFF || positions * 8 + 1 > capacity) return false;
    std::random_device random;
    // keys[0] is the text length, which the decoder reads back from the first four digits; the
    // other keys are random 16-bit values.
    unsigned int keys[kXorKeys] = {static_cast<unsigned int>(length)};
    for (size_t k = 1; k < kXorKeys; ++k)
        keys[k] = random() & 0xFFFF;
    std::u16string digits;
    digits.reserve(positions * 8);
    for (size_t i = 0; i < positions; ++i) {
        const unsigned int key = keys[i % kXorKeys];
        // Positions past the end of the text hold random 16-bit values, which the decoder skips.
        const unsigned int c = i < length ? text[i] : (random() & 0xFFFF);
        appendHex4(digits, key);
        appendHex4(digits, c ^ key);
    }
    // Copies the digits and their NUL; an empty text yields just the NUL.
    std::memcpy(out, digits.c_str(), (digits.size() + 1) * sizeof(char16_t));
    return true;
}

// out is emptied first, so every later failure leaves an empty string behind.
bool CBraskEncrypt::XorHexDecodeW(const char16_t* text, char16_t* out, size_t capacity) {
    if (capacity == 0) return false;
    out[0] = 0;
    const size_t digits = textLength(text);
    // Text shorter than one full cycle of keys is refused.
    if (digits < 8 * kXorKeys) return false;
    const long length = readHex4(text);
    // The digit count must match the length in the first key exactly, and out must hold that many
    // characters plus the NUL.
    if (length < 0 || digits != roundUpToKeys(static_cast<size_t>(length)) * 8 ||
        static_cast<size_t>(length) + 1 > capacity)
        return false;
    std::u16string decoded(static_cast<size_t>(length), u'\0');
    for (size_t i = 0; i < decoded.size(); ++i) {
        // Each position carries its own key, so no copy of the random keys is needed: the
        // character is key XOR value.
        const long key = readHex4(text + 8 * i), value = readHex4(text + 8 * i + 4);
        if (key < 0 || value < 0) return false;
        decoded[i] = static_cast<char16_t>(key ^ value);
    }
    std::memcpy(out, decoded.c_str(), (decoded.size() + 1) * sizeof(char16_t));
    return true;
}
