#include "lua_aes.h"

#include <cstdio>
#include <cstring>

#include "AESEncrypt.h"
#include "BuildSettings.h"
#include "LuaBindingSupport.h"

namespace {

// A byte list into 16 bytes: a comma stores the 8-bit accumulator and moves on; any other character
// c makes it accumulator * 10 + (c - '0'), modulo 256, unchecked. A number without a comma after it
// does not count; a 17th and later are not stored; bytes not reached stay 0.
void readByteList(const char* text, unsigned char out[16]) {
    std::memset(out, 0, 16);
    unsigned char accumulator = 0;
    int index = 0;
    for (const char* c = text; *c && index < 16; ++c) {
        if (*c == ',') {
            out[index++] = accumulator;
            accumulator = 0;
        } else {
            accumulator = static_cast<unsigned char>(accumulator * 10 + (*c - 48));
        }
    }
}

// 16 bytes as "%d," pieces: 32 to 64 characters and the terminating zero.
void writeByteList(const unsigned char bytes[16], char out[65]) {
    char* end = out;
    for (int i = 0; i < 16; ++i)
        end += std::snprintf(end, 5, "%d,", bytes[i]);
}

// An argument as text; a missing one, or one that is neither a string nor a number, is empty.
const char* textArgument(lua_State* L, int index) {
    const char* text = lua_tostring(L, index);
    return text ? text : "";
}

// Encrypts or decrypts the block under the key and returns its byte list.
int pushTransformed(lua_State* L, const unsigned char key[16], unsigned char block[16], bool encrypt) {
    char list[65] = {0};
    LuaNativeFault fault;
    luaBindingRunNative(
        [&] {
            const AESEncrypt aes(key);
            encrypt ? aes.Cipher(block) : aes.InvCipher(block);
            writeByteList(block, list);
            return true;
        },
        fault);
    lua_pushstring(L, list);
    return 1;
}

// AesCipher(keyText): the built-in block encrypted under the key, as a byte list.
int lua_AesCipher(lua_State* L) {
    unsigned char key[16], block[16];
    readByteList(textArgument(L, 1), key);
    std::memcpy(block, build_settings::kAesBuiltinBlock, 16);
    return pushTransformed(L, key, block, true);
}

// AesInvCipher(keyText, dataText): the data block decrypted under the key, as a byte list.
int lua_AesInvCipher(lua_State* L) {
    unsigned char key[16], block[16];
    readByteList(textArgument(L, 1), key);
    readByteList(textArgument(L, 2), block);
    return pushTransformed(L, key, block, false);
}

} // namespace

void registerAesFunctions(lua_State* L) {
    lua_register(L, "AesCipher", lua_AesCipher);
    lua_register(L, "AesInvCipher", lua_AesInvCipher);
}
