#pragma once

struct lua_State;

// The globals AesCipher(keyText) and AesInvCipher(keyText, dataText), AesCipher first. Keys and
// blocks cross as byte lists: decimal byte values, each followed by a comma.
void registerAesFunctions(lua_State* L);
