#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LuaEngine.h"
#include "base/AutoreleasePool.h"
#include "lua_custom_modules.h"
#include "lua_module_register.h"

namespace {

// Records, in order, every new entry of the global table, of package.preload and of the registry
// (where each class registration creates its metatable), then runs the launch's registration.
const char kWatch[] = R"lua(
registered = {}
local function watch(t, prefix)
    setmetatable(t, { __newindex = function(t, k, v)
        rawset(t, k, v)
        if type(k) == "string" then registered[#registered + 1] = prefix .. k end
    end })
end
watch(_G, "")
watch(package.preload, "preload:")
watch(debug.getregistry(), "registry:")
)lua";

const char kUnwatch[] = R"lua(
setmetatable(_G, nil)
setmetatable(package.preload, nil)
setmetatable(debug.getregistry(), nil)
)lua";

std::vector<std::string> registeredNames(lua_State* L) {
    std::vector<std::string> names;
    lua_getglobal(L, "registered");
    for (int i = 1;; ++i) {
        lua_rawgeti(L, -1, i);
        if (!lua_isstring(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        names.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return names;
}

TEST(ModuleRegistration, RunsEveryStepInItsFixedOrder) {
    auto* engine = cocos2d::LuaEngine::getInstance();
    lua_State* L = engine->getLuaStack()->getLuaState();
    ASSERT_EQ(engine->executeString(kWatch), 0);

    // As the launch does: the global table on the stack, the engine's modules, then the client's.
    lua_getfield(L, LUA_GLOBALSINDEX, "_G");
    const int top = lua_gettop(L);
    lua_module_register(L);
    EXPECT_EQ(registerCustomLuaModules(), 0);
    // The module tables of "sqlite3" and "protobuf.c" stay above the global table.
    EXPECT_EQ(lua_gettop(L), top + 2);
    lua_settop(L, 0);
    ASSERT_EQ(engine->executeString(kUnwatch), 0);

    const std::vector<std::string> expected = {
        // 1. LuaSocket preloads, 2. cjson.
        "preload:socket.core", "preload:mime.core", "preload:ltn12", "preload:mime", "preload:socket.ftp",
        "preload:socket.headers", "preload:socket.http", "preload:socket.mbox", "preload:socket.smtp",
        "preload:socket.tp", "preload:socket.url", "preload:socket", "preload:cjson",
        // 3.-5. the network kernel's classes.
        "registry:cc.CCmd_Data", "registry:cc.Integer64", "registry:cc.CClientSocket",
        // 6.-11. the script services.
        "registry:cc.CurlAsset", "registry:cc.LogAsset", "registry:cc.CircleBy", "registry:cc.QrNode",
        "captureScreenWithArea", "AesCipher", "AesInvCipher", "registry:cc.AudioRecorder",
        // 12. SQLite, 13. protobuf.c.
        "sqlite3", "protobuf",
        // 14a. crash report, 14b. module "game", 14c. DragonBones, 14e. LuaBridgeUtils.
        "registry:bugly.CrashReport", "initCrashReport", "setAppChannel", "reportBuglyException",
        "registry:game.MathAide", "registry:BaseObject", "registry:Slot", "registry:AnimationState",
        "registry:BaseFactory", "registry:Animation", "registry:CCFactory", "registry:CCSlot",
        "registry:Armature", "registry:WorldClock", "registry:CCArmatureDisplay", "registry:Bone",
        "registry:LuaBridgeUtils",
        // 15. the 23 global host functions, in their table's order.
        "checkData", "GetMachineID", "copyToClipboard", "getStringFromClipBoard", "md5",
        "readByDecrypt", "saveByEncrypt", "loadImageByte", "cleanImageByte", "downFileAsync", "unZipAsync",
        "setbackgroundcallback", "removebackgroundcallback", "onUpDateBaseApp", "createDirectory",
        "removeDirectory", "currentTime", "createSpriteWithBMPFile", "createSpriteFrameWithBMPFile",
        "reSizeGivenFile", "nativeMessageBox", "isDebug", "containEmoji"};
    const std::vector<std::string> seen = registeredNames(L);
    std::size_t next = 0;
    for (const std::string& name : seen)
        if (next < expected.size() && name == expected[next]) ++next;
    EXPECT_EQ(next, expected.size()) << "first missing or out of order: "
                                     << (next < expected.size() ? expected[next] : std::string());

    // Step 14d: the listener method sits on the display's metatable; only cjson is preloaded of
    // lua-cjson's names.
    lua_getfield(L, LUA_REGISTRYINDEX, "CCArmatureDisplay");
    lua_getfield(L, -1, "setAnimationEventListener");
    EXPECT_TRUE(lua_iscfunction(L, -1));
    lua_pop(L, 2);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_getfield(L, -1, "cjson.safe");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 3);

    cocos2d::LuaEngine::destroyInstance();
    cocos2d::AutoreleasePool::getInstance()->clear();
}

} // namespace
