// Script key material as the launch reads it: "winReCfg.ini" in the current folder, else
// "platformChannel.json" through the search paths, derived and handed to the script loader, which then
// loads a chunk signed and enciphered with it and the input itself as a chunk. The first input byte
// chooses the file; the rest is its content.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "LuaEngine.h"
#include "ScriptKey.h"
#include "base/xxtea.h"
#include "lua_script_key.h"
#include "platform/FileUtils.h"

extern "C" {
#include "lua.h"
}

namespace {

void LoadChunk(cocos2d::LuaStack* stack, const std::string& chunk) {
    lua_State* L = stack->getLuaState();
    const int top = lua_gettop(L);
    stack->luaLoadBuffer(L, chunk.data(), static_cast<int>(chunk.size()), "fuzz");
    lua_settop(L, top);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        if (::chdir(FuzzDir().path().c_str()) != 0) std::abort();
        cocos2d::FileUtils::getInstance()->setSearchPaths({FuzzDir().path() + "/"});
        return true;
    }();
    (void)ready;
    const bool ini = (FuzzTakeByte(data, size) & 1) != 0;
    const std::string content = FuzzText(data, size);
    ::unlink(FuzzDir().file("winReCfg.ini").c_str());
    ::unlink(FuzzDir().file("platformChannel.json").c_str());
    FuzzDir().write(ini ? "winReCfg.ini" : "platformChannel.json", content);
    cocos2d::FileUtils::getInstance()->purgeCachedEntries();
    handOverScriptKey();
    findScriptKeyInJson(content);

    const std::string material = readScriptKeyMaterial();
    const std::string key = deriveScriptKey(material);
    const std::string source = "return 1";
    xxtea_long length = 0;
    unsigned char* sealed =
        xxtea_encrypt(reinterpret_cast<const unsigned char*>(source.data()), static_cast<xxtea_long>(source.size()),
                      reinterpret_cast<const unsigned char*>(key.data()), static_cast<xxtea_long>(key.size()), &length);
    cocos2d::LuaStack* stack = cocos2d::LuaEngine::getInstance()->getLuaStack();
    if (sealed) {
        const std::string sign(material.c_str(), std::strlen(material.c_str()));
        LoadChunk(stack, sign + std::string(reinterpret_cast<const char*>(sealed), length));
        std::free(sealed);
    }
    LoadChunk(stack, content);
    return 0;
}
