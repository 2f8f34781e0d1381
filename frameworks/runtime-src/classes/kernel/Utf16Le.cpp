#include "Utf16Le.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Four ASCII bytes as four UTF-16LE units, the first byte lowest.
uint64_t WidenFour(uint32_t four) {
    uint64_t x = four;
    x = (x | x << 16) & 0x0000FFFF0000FFFFull;
    return (x | x << 8) & 0x00FF00FF00FF00FFull;
}

bool IsContinuation(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// The well-formed UTF-8 character at in, with available bytes from there (at least one): its length
// (1-4) and its code point in *code; 0 when the bytes there begin no whole character.
size_t DecodeUtf8Char(const uint8_t* in, size_t available, uint32_t* code) {
    const uint8_t b0 = in[0];
    if (b0 < 0x80) {
        *code = b0;
        return 1;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (available < 2 || !IsContinuation(in[1])) return 0;
        *code = uint32_t(b0 & 0x1F) << 6 | (in[1] & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (available < 3) return 0;
        const uint8_t b1 = in[1];
        // No overlong forms (E0 needs A0 and up), no surrogates (ED stops at 9F).
        const uint8_t low = b0 == 0xE0 ? 0xA0 : 0x80, high = b0 == 0xED ? 0x9F : 0xBF;
        if (b1 < low || b1 > high || !IsContinuation(in[2])) return 0;
        *code = uint32_t(b0 & 0x0F) << 12 | uint32_t(b1 & 0x3F) << 6 | (in[2] & 0x3F);
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (available < 4) return 0;
        const uint8_t b1 = in[1];
        // No overlong forms (F0 needs 90 and up), nothing beyond U+10FFFF (F4 stops at 8F).
        const uint8_t low = b0 == 0xF0 ? 0x90 : 0x80, high = b0 == 0xF4 ? 0x8F : 0xBF;
        if (b1 < low || b1 > high || !IsContinuation(in[2]) || !IsContinuation(in[3])) return 0;
        *code = uint32_t(b0 & 0x07) << 18 | uint32_t(b1 & 0x3F) << 12 | uint32_t(in[2] & 0x3F) << 6 |
                (in[3] & 0x3F);
        return 4;
    }
    return 0;
}

// Converts whole characters into out (no zero fill); returns the bytes written.
size_t Utf8ToUtf16LeUnfilled(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, bool* complete) {
    size_t i = 0, o = 0;
    while (i < inLen) {
        // Runs of ASCII, the common text: four characters a step while they and their room last, then
        // one at a time.
        while (inLen - i >= 4 && outCap - o >= 8) {
            uint32_t four;
            std::memcpy(&four, in + i, 4);
            if (four & 0x80808080u) break;
            for (int k = 0; k < 4; ++k) {
                out[o + 2 * k] = in[i + k];
                out[o + 2 * k + 1] = 0;
            }
            i += 4;
            o += 8;
        }
        while (i < inLen && in[i] < 0x80 && outCap - o >= 2) {
            out[o] = in[i++];
            out[o + 1] = 0;
            o += 2;
        }
        if (i == inLen) break;
        if (in[i] < 0x80) break; // no room left
        uint32_t code;
        const size_t length = DecodeUtf8Char(in + i, inLen - i, &code);
        if (length == 0) break;
        if (code < 0x10000) {
            if (outCap - o < 2) break;
            out[o] = static_cast<uint8_t>(code);
            out[o + 1] = static_cast<uint8_t>(code >> 8);
            o += 2;
        } else {
            if (outCap - o < 4) break;
            const uint32_t high = 0xD800 + ((code - 0x10000) >> 10), low = 0xDC00 + (code & 0x3FF);
            out[o] = static_cast<uint8_t>(high);
            out[o + 1] = static_cast<uint8_t>(high >> 8);
            out[o + 2] = static_cast<uint8_t>(low);
            out[o + 3] = static_cast<uint8_t>(low >> 8);
            o += 4;
        }
        i += length;
    }
    *complete = i == inLen;
    return o;
}

// Zeroes out from `from` to outCap; a field's short rest without a call.
void ZeroFrom(uint8_t* out, size_t from, size_t outCap) {
    const size_t rest = outCap - from;
    if (rest >= 8 && rest <= 64) {
        const uint64_t zero = 0;
        for (size_t at = from; at + 8 <= outCap; at += 8)
            std::memcpy(out + at, &zero, 8);
        std::memcpy(out + outCap - 8, &zero, 8);
    } else if (rest) {
        std::memset(out + from, 0, rest);
    }
}

// What follows an ASCII run of i characters: the general conversion, then the zero fill from where
// it or the run's last store ended. Kept apart so that the run's path needs no saved registers.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
bool Utf8ToUtf16LeRest(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, size_t i, size_t zeroedTo) {
    bool complete = true;
    const size_t written = 2 * i + Utf8ToUtf16LeUnfilled(in + i, inLen - i, out + 2 * i, outCap - 2 * i, &complete);
    ZeroFrom(out, written > zeroedTo ? written : zeroedTo, outCap);
    return complete;
}

} // namespace

bool IsUtf8(const char* text, size_t length) {
    const auto* in = reinterpret_cast<const uint8_t*>(text);
    uint32_t code;
    for (size_t i = 0; i < length;) {
        const size_t n = DecodeUtf8Char(in + i, length - i, &code);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

bool Utf8ToUtf16Le(const char* input, size_t inLen, char* output, size_t outCap) {
    const auto* in = reinterpret_cast<const uint8_t*>(input);
    auto* out = reinterpret_cast<uint8_t*>(output);
    if (!out) outCap = 0;
    if (!in) inLen = 0;
    // ASCII, the common text, goes in four characters to one 8-byte store, so that a reader of the
    // field in 8-byte steps from its start finds each step in one store, not in several.
    size_t i = 0;
    const size_t ascii = inLen < outCap / 2 ? inLen : outCap / 2;
    while (ascii - i >= 4) {
        uint32_t four;
        std::memcpy(&four, in + i, 4);
        if (four & 0x80808080u) break;
        const uint64_t units = WidenFour(four);
        std::memcpy(out + 2 * i, &units, 8);
        i += 4;
    }
    // The last one to three ASCII characters and zero units after them as one more such store when
    // it fits; else one by one.
    size_t zeroedTo = 0;
    if (outCap - 2 * i >= 8) {
        uint32_t last = 0;
        size_t count = 0;
        while (count < 3 && i + count < inLen && in[i + count] < 0x80) {
            last |= uint32_t(in[i + count]) << (8 * count);
            ++count;
        }
        const uint64_t units = WidenFour(last);
        std::memcpy(out + 2 * i, &units, 8);
        zeroedTo = 2 * i + 8;
        i += count;
    } else {
        while (i < ascii && in[i] < 0x80) {
            out[2 * i] = in[i];
            out[2 * i + 1] = 0;
            ++i;
        }
    }
    // The whole area ends up zeroed but for the converted text.
    if (i < inLen) return Utf8ToUtf16LeRest(in, inLen, out, outCap, i, zeroedTo);
    ZeroFrom(out, 2 * i > zeroedTo ? 2 * i : zeroedTo, outCap);
    return true;
}

// Converts whole characters into out (no zero fill); returns the bytes written. With StopAtZero the
// conversion also ends, as complete, at the first zero unit.
template <bool StopAtZero>
size_t Utf16LeToUtf8Core(const char* input, size_t inLen, char* output, size_t outCap, bool* complete) {
    const auto* in = reinterpret_cast<const uint8_t*>(input);
    auto* out = reinterpret_cast<uint8_t*>(output);
    if (!in) inLen = 0;
    if (!out) outCap = 0;
    size_t i = 0, o = 0;
    while (inLen - i >= 2) {
        // Runs of ASCII, the common text: four units a step while they and their room last, then one
        // at a time.
        while (inLen - i >= 8 && outCap - o >= 4) {
            uint64_t four;
            std::memcpy(&four, in + i, 8);
            if (four & 0xFF80FF80FF80FF80ull) break;
            // A zero unit among them: the lane that borrows.
            if (StopAtZero && ((four - 0x0001000100010001ull) & ~four & 0x8000800080008000ull)) break;
            for (int k = 0; k < 4; ++k) {
                out[o + k] = in[i + 2 * k];
            }
            i += 8;
            o += 4;
        }
        while (inLen - i >= 2 && in[i + 1] == 0 && in[i] < 0x80 && (!StopAtZero || in[i] != 0) && o < outCap) {
            out[o++] = in[i];
            i += 2;
        }
        if (inLen - i < 2) break;
        uint32_t code = uint32_t(in[i]) | uint32_t(in[i + 1]) << 8;
        size_t length = 2;
        if (StopAtZero && code == 0) {
            *complete = true;
            return o;
        }
        if (code < 0x80) break; // no room left
        if (code >= 0xD800 && code <= 0xDFFF) {
            // A high surrogate needs a low one after it; a low one alone is invalid.
            if (code >= 0xDC00 || inLen - i < 4) break;
            const uint32_t low = uint32_t(in[i + 2]) | uint32_t(in[i + 3]) << 8;
            if (low < 0xDC00 || low > 0xDFFF) break;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            length = 4;
        }
        const size_t room = outCap - o;
        if (code < 0x800) {
            if (room < 2) break;
            out[o] = static_cast<uint8_t>(0xC0 | code >> 6);
            out[o + 1] = static_cast<uint8_t>(0x80 | (code & 0x3F));
            o += 2;
        } else if (code < 0x10000) {
            if (room < 3) break;
            out[o] = static_cast<uint8_t>(0xE0 | code >> 12);
            out[o + 1] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
            out[o + 2] = static_cast<uint8_t>(0x80 | (code & 0x3F));
            o += 3;
        } else {
            if (room < 4) break;
            out[o] = static_cast<uint8_t>(0xF0 | code >> 18);
            out[o + 1] = static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F));
            out[o + 2] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
            out[o + 3] = static_cast<uint8_t>(0x80 | (code & 0x3F));
            o += 4;
        }
        i += length;
    }
    *complete = i == inLen;
    return o;
}

bool Utf16LeToUtf8(const char* in, size_t inLen, char* out, size_t outCap) {
    if (!out) outCap = 0;
    bool complete = false;
    const size_t written = Utf16LeToUtf8Core<false>(in, inLen, out, outCap, &complete);
    if (outCap > written) std::memset(out + written, 0, outCap - written);
    return complete;
}

namespace {

// What follows the ASCII run, appended to *text; kept apart so that the run's path stays light.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void AppendUtf16LeRest(const char* in, size_t inLen, size_t room, std::string* text) {
    char area[1024];
    std::unique_ptr<char[]> large;
    char* out = area;
    if (room > sizeof area) large.reset(out = new char[room]);
    bool complete = false;
    text->append(out, Utf16LeToUtf8Core<true>(in, inLen, out, room, &complete));
}

} // namespace

void Utf16LeToUtf8String(const char* input, size_t inLen, size_t outCap, std::string* text) {
    const auto* in = reinterpret_cast<const uint8_t*>(input);
    if (!in) inLen = 0;
    // ASCII units, the common text, are counted four at a time, then go in; what follows them goes
    // through the converter.
    const size_t limit = std::min(inLen / 2, outCap);
    size_t count = 0;
    while (limit - count >= 4) {
        uint64_t four;
        std::memcpy(&four, in + 2 * count, 8);
        // A unit of 0x80 and up ends the run, and so does a zero unit: the lane that borrows.
        if ((four & 0xFF80FF80FF80FF80ull) || ((four - 0x0001000100010001ull) & 0x8000800080008000ull)) break;
        count += 4;
    }
    while (count < limit && in[2 * count + 1] == 0 && uint8_t(in[2 * count] - 1) < 0x7F) ++count;
    text->resize(count);
    char* out = &(*text)[0];
    for (size_t k = 0; k < count; ++k) {
        out[k] = static_cast<char>(in[2 * k]);
    }
    const size_t i = 2 * count;
    if (inLen - i < 2 || (in[i] == 0 && in[i + 1] == 0) || count == outCap) return;
    AppendUtf16LeRest(input + i, inLen - i, outCap - count, text);
}
