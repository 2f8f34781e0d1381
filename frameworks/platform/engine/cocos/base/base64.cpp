/*
 * Implements standard Base64 for C callers, returning results in malloc'ed buffers. Decoding skips
 * whitespace, gathers six bits per character and emits a byte each time eight are ready. Encoding
 * turns each group of three bytes into four characters.
 */
#include "base/base64.h"

#include <cstdlib>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

extern "C" int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    *out = nullptr;
    if (!in) {
        return 0;
    }
    // Every four characters give at most three bytes, and the extra three cover a final partial
    // group. An empty input still returns a buffer, with length 0.
    auto* buffer = static_cast<unsigned char*>(std::malloc(inLength / 4 * 3 + 3));
    if (!buffer) {
        return 0;
    }
    unsigned int bits = 0, bitCount = 0, length = 0, padding = 0;
    for (unsigned int i = 0; i < inLength; ++i) {
        const unsigned char c = in[i];
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t') {
            continue;
        }
        // Padding is only counted; any data character after it fails below.
        if (c == '=') {
            ++padding;
            continue;
        }
        const int value = sextet(c);
        if (value < 0 || padding > 0) {
            // A foreign character, or data after the padding: not Base64.
            std::free(buffer);
            return 0;
        }
        // Example: for "TWE=", T and W give 12 bits and so one byte; E brings the total to 10,
        // giving a second byte and leaving 2 bits unused. The result is "Ma".
        bits = (bits << 6) | static_cast<unsigned int>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            buffer[length++] = static_cast<unsigned char>((bits >> bitCount) & 0xFF);
        }
    }
    if (padding > 2) {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return static_cast<int>(length);
}

extern "C" int base64Encode(const unsigned char* in, unsigned int inLength, char** out) {
    // Four characters per started group of three, so 4 bytes give 8 characters.
    const unsigned int outLength = (inLength + 2) / 3 * 4;
    auto* buffer = static_cast<char*>(std::malloc(outLength + 1));
    *out = buffer;
    if (!buffer) {
        return 0;
    }
    unsigned int o = 0;
    for (unsigned int i = 0; i < inLength; i += 3) {
        const unsigned int rest = inLength - i;
        const unsigned int triple = (static_cast<unsigned int>(in[i]) << 16) |
                                    (rest > 1 ? static_cast<unsigned int>(in[i + 1]) << 8 : 0) |
                                    (rest > 2 ? in[i + 2] : 0);
        buffer[o++] = kAlphabet[(triple >> 18) & 63];
        buffer[o++] = kAlphabet[(triple >> 12) & 63];
        // A final group of one byte ends in "==", and one of two bytes ends in "=".
        buffer[o++] = rest > 1 ? kAlphabet[(triple >> 6) & 63] : '=';
        buffer[o++] = rest > 2 ? kAlphabet[triple & 63] : '=';
    }
    buffer[o] = '\0';
    return static_cast<int>(o);
}
