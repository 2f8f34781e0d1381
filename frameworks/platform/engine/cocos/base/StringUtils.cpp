/*
 * Converts text between UTF-8 and UTF-16, rejecting malformed input, and formats printf-style text
 * into a std::string. Each converter builds into a local string and swaps it into the output only
 * on success, so a failure leaves the caller's string as it was. Empty input gives an empty output
 * and true.
 */
#include "base/StringUtils.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace cocos2d {
namespace StringUtils {

bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16) {
    std::u16string result;
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp;
        size_t extra;
        // The lead byte fixes the sequence length (0xxxxxxx one, 110xxxxx two, 1110xxxx three,
        // 11110xxx four). Its payload bits start cp, and each continuation byte shifts in six more
        // bits.
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            return false;
        }
        if (i + extra >= n && extra > 0) {
            return false; // cut short
        }
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin holds the smallest value each length may encode, so C0 80 (value 0) is rejected as
        // overlong.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        // Example: U+1F600 less 0x10000 is 0xF600, written as 0xD83D then 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    outUtf16.swap(result);
    return true;
}

bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8) {
    std::string result;
    for (size_t i = 0; i < utf16.size(); ++i) {
        uint32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate needs a low one right after it; a lone low surrogate fails in the
            // next branch.
            if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF) {
                return false;
            }
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which the
            // four-byte branch writes as F0 9F 98 80.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        if (cp < 0x80) {
            result.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            result.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            result.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    outUtf8.swap(result);
    return true;
}

std::string format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring vsnprintf consumes args, so the filling pass must read from this copy.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string result;
    // A zero length or a negative error gives an empty string. Example: "%d-%s" with 7 and "ab"
    // measures 4, fills 5 bytes including the terminator, then trims to "7-ab".
    if (length > 0) {
        result.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&result[0], result.size(), format, copy);
        result.resize(static_cast<size_t>(length));
    }
    va_end(copy);
    return result;
}

} // namespace StringUtils
} // namespace cocos2d
