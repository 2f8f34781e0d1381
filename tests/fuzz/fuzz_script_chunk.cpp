// Script chunks through the script loader (LuaStack::luaLoadBuffer), with a key and sign set as at
// launch: the input as the chunk itself (the sign or a byte-order mark may begin it), and the input
// signed and enciphered with the key, so that what deciphers is fuzzed too. Chunks are loaded,
// never run. The first input byte chooses the form. Precompiled chunks are left out: Lua 5.1 loads
// bytecode without checking it against hostile input (a few bytes can ask for gigabytes), which is
// the Lua library's own limit, not the loader's; the client's precompiled scripts are its own.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "LuaEngine.h"
#include "base/xxtea.h"

extern "C" {
#include "lua.h"
}

namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";
const std::string kSign = "FuzzSign";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cocos2d::LuaStack* stack = cocos2d::LuaEngine::getInstance()->getLuaStack();
    static const bool ready = [stack] {
        stack->setXXTEAKeyAndSign(kKey.data(), static_cast<int>(kKey.size()), kSign.data(),
                                  static_cast<int>(kSign.size()));
        return true;
    }();
    (void)ready;
    const uint8_t form = FuzzTakeByte(data, size) % 3;
    std::string chunk = FuzzText(data, size);
    const std::string plain = chunk.compare(0, 3, "\xEF\xBB\xBF") == 0 ? chunk.substr(3) : chunk;
    if (!plain.empty() && plain[0] == '\x1B') return -1;
    if (form == 1) {
        xxtea_long length = 0;
        unsigned char* sealed =
            xxtea_encrypt(data, static_cast<xxtea_long>(size), reinterpret_cast<const unsigned char*>(kKey.data()),
                          static_cast<xxtea_long>(kKey.size()), &length);
        if (!sealed) return 0;
        chunk = kSign + std::string(reinterpret_cast<const char*>(sealed), length);
        std::free(sealed);
    } else if (form == 2) {
        chunk = kSign + chunk;
    }
    lua_State* L = stack->getLuaState();
    const int top = lua_gettop(L);
    stack->luaLoadBuffer(L, chunk.data(), static_cast<int>(chunk.size()), "fuzz");
    lua_settop(L, top);
    return 0;
}
