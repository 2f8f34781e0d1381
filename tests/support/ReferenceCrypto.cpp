/*
 * Turns bytes into upper-case hex, high nibble first: 0x3A becomes "3A".
 */
#include "ReferenceCrypto.h"

std::string referenceHex(const unsigned char* bytes, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        text += std::string{digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    return text;
}
