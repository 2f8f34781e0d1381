/*
 * Formats the first adapter's six address bytes as hexadecimal digits, high nibble first, and
 * digests those digits; without an adapter, the zeroed buffer digests as the empty text.
 */
#include "MachineId.h"

#include "CBraskEncrypt.h"
#include "os.h"

bool GetAdapterAddressHex(char16_t out[13]) {
    unsigned char address[6];
    if (!os::getFirstAdapterAddress(address)) return true;
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 6; ++i) {
        out[2 * i] = static_cast<char16_t>(digits[address[i] >> 4]);
        out[2 * i + 1] = static_cast<char16_t>(digits[address[i] & 0xF]);
    }
    out[12] = 0;
    return true;
}

bool ComputeMachineId(char16_t out[33]) {
    char16_t address[13] = {};
    GetAdapterAddressHex(address);
    return CBraskEncrypt::Md5HexW(address, out);
}
