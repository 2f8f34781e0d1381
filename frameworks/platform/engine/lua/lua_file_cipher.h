#pragma once

extern "C" {
#include "lua.h"
}

// The resource-cipher methods of "cc.FileUtils": setXXTEAKeyAndSign, cleanupXXTEAKeyAndSign,
// getRandomCode, isEncryptoHead and decryptoData. Needs "cc.FileUtils" registered. Returns 0.
int register_file_cipher_methods(lua_State* L);
