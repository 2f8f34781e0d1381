/*
 * Implements the script utilities: a font-cache purge that has nothing to do, and a decoder that
 * undoes a byte scramble before Base64 decoding.
 */
#include "LuaBridgeUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/base64.h"

void LuaBridgeUtils::clearFontCache() {
    // The engine on this platform draws no text and keeps no font caches: nothing to purge.
}

std::string LuaBridgeUtils::doDataDecrypt(const std::string& text) {
    // Built from c_str, so the text stops at its first zero byte.
    std::string bytes(text.c_str());
    std::reverse(bytes.begin(), bytes.end());
    for (char& c : bytes) {
        const unsigned b = static_cast<unsigned char>(c);
        // The nibbles are swapped and the result complemented: 0x3A becomes 0xA3, then 0x5C; the
        // mask drops the bits that the left shift pushes above the low byte.
        c = static_cast<char>(~((b << 4) | (b >> 4)) & 0xFF);
    }
    unsigned char* decoded = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                    static_cast<unsigned int>(bytes.size()), &decoded);
    std::string result;
    if (decoded && length > 0)
        result.assign(reinterpret_cast<const char*>(decoded),
                      strnlen(reinterpret_cast<const char*>(decoded), static_cast<std::size_t>(length)));
    std::free(decoded);
    return result;
}
