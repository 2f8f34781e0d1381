#include "lua_custom_modules.h"

#include "LuaEngine.h"
#include "lua_LuaBridgeUtils.h"
#include "lua_aes.h"
#include "lua_armature_events.h"
#include "lua_audio_recorder.h"
#include "lua_circle_by.h"
#include "lua_client_socket.h"
#include "lua_cmd_data.h"
#include "lua_crash_report.h"
#include "lua_curl_asset.h"
#include "lua_down_file_async.h"
#include "lua_dragonbones.h"
#include "lua_extensions.h"
#include "lua_game_fishgame2d_auto.hpp"
#include "lua_host_globals.h"
#include "lua_image_globals.h"
#include "lua_integer64.h"
#include "lua_log_asset.h"
#include "lua_protobuf_c.h"
#include "lua_qr_node.h"
#include "lua_sqlite3.h"
#include "lua_text_globals.h"
#include "lua_unzip_asset.h"

extern "C" {
#include <lua.h>

int luaopen_cjson(lua_State* L);
}

int registerCjsonPreload(lua_State* L) {
    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, luaopen_cjson);
    lua_setfield(L, -2, "cjson");
    lua_pop(L, 2);
    return 0;
}

int registerCustomLuaModules() {
    lua_State* L = cocos2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();

    // 1. LuaSocket preloads: "socket.core", "mime.core" and the LuaSocket Lua modules.
    luaopen_lua_extensions_cocos(L);
    // 2. "cjson".
    registerCjsonPreload(L);
    // 3. CCmd_Data, 4. Integer64, 5. CClientSocket (network kernel; each first installs the Lua
    //    engine again).
    registerCCmdDataClass(L);
    registerInteger64Class(L);
    registerClientSocketClass(L);
    // 6. CurlAsset, 7. LogAsset, 8. CirCleBy, 9. QrNode and captureScreenWithArea,
    //    10. AesCipher and AesInvCipher, 11. AudioRecorder (script services).
    registerCurlAssetClass(L);
    registerLogAssetClass(L);
    registerCircleByClass(L);
    registerQrNodeClass(L);
    registerAesFunctions(L);
    registerAudioRecorderClass(L);
    // 12. SQLite under the global "sqlite3"; its module table stays on the stack.
    luaopen_lsqlite3(L);
    // 13. "protobuf.c"; its module table stays on the stack.
    luaopen_protobuf_c(L);
    // 14. With the global table on top: the kits, the module "game" and LuaBridgeUtils.
    lua_getfield(L, LUA_GLOBALSINDEX, "_G");
    if (lua_istable(L, -1)) {
        // a. Crash report: module "bugly" with CrashReport, then the globals.
        luaopen_bugly_module(L);
        register_bugly_globals(L);
        // b. Module "game" (fish path engine).
        register_all_game_fishgame2d(L);
        // c. DragonBones classes into the global table.
        register_all_dragonbones(L);
        // d. setAnimationEventListener on CCArmatureDisplay.
        registerArmatureEventBinding(L);
        // e. LuaBridgeUtils.
        registerLuaBridgeUtilsModule(L);
    }
    lua_pop(L, 1);

    // 15. The global host functions, in their fixed order.
    lua_register(L, "checkData", lua_host_checkData);
    lua_register(L, "GetMachineID", lua_text_GetMachineID);
    lua_register(L, "copyToClipboard", lua_text_copyToClipboard);
    lua_register(L, "getStringFromClipBoard", lua_text_getStringFromClipBoard);
    lua_register(L, "md5", lua_text_md5);
    lua_register(L, "readByDecrypt", lua_host_readByDecrypt);
    lua_register(L, "saveByEncrypt", lua_host_saveByEncrypt);
    lua_register(L, "loadImageByte", lua_host_loadImageByte);
    lua_register(L, "cleanImageByte", lua_host_cleanImageByte);
    lua_register(L, "downFileAsync", lua_host_downFileAsync);
    lua_register(L, "unZipAsync", lua_host_unZipAsync);
    lua_register(L, "setbackgroundcallback", lua_host_setbackgroundcallback);
    lua_register(L, "removebackgroundcallback", lua_host_removebackgroundcallback);
    lua_register(L, "onUpDateBaseApp", lua_host_onUpDateBaseApp);
    lua_register(L, "createDirectory", lua_host_createDirectory);
    lua_register(L, "removeDirectory", lua_host_removeDirectory);
    lua_register(L, "currentTime", lua_host_currentTime);
    lua_register(L, "createSpriteWithBMPFile", lua_host_createSpriteWithBMPFile);
    lua_register(L, "createSpriteFrameWithBMPFile", lua_host_createSpriteFrameWithBMPFile);
    lua_register(L, "reSizeGivenFile", lua_host_reSizeGivenFile);
    lua_register(L, "nativeMessageBox", lua_host_nativeMessageBox);
    lua_register(L, "isDebug", lua_host_isDebug);
    lua_register(L, "containEmoji", lua_host_containEmoji);
    return 0;
}
