// The hand-written binding of CurlAsset: it raises no Lua error of its own; wrong argument counts act
// with empty texts and default time-outs, or give nil / no value.
#include "lua_curl_asset.h"

#include <string>

#include "CurlAsset.h"
#include "LuaBindingSupport.h"
#include "LuaClassRegistration.h"
#include "LuaEngine.h"
#include "base/Log.h"
#include "lua_service_args.h"

namespace {

const char* const kType = "cc.CurlAsset";
constexpr long kDefaultConnectTimeout = 10;
constexpr long kDefaultTimeout = 60;

int argsAfterSelf(lua_State* L) {
    return lua_gettop(L) - 1;
}

// What the download's protected call needs.
struct DownloadCall {
    const char* callbackName;
    int code;
    const std::string* message;
    const std::string* fileName;
};

// Runs protected (lua_cpcall): looks the global up by its exact name (a dotted name is one key) and
// calls it when it is a function.
int callDownloadFunction(lua_State* L) {
    const auto* call = static_cast<const DownloadCall*>(lua_touserdata(L, 1));
    lua_pushstring(L, call->callbackName);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1)) return 0;
    lua_pushinteger(L, call->code);
    lua_pushlstring(L, call->message->data(), call->message->size());
    lua_pushlstring(L, call->fileName->data(), call->fileName->size());
    if (lua_pcall(L, 3, 0, 0) != 0) lua_error(L);
    return 0;
}

// callbackName(code, message, fileName); an error in it is logged and dropped.
void deliverDownloadResult(CurlAsset* asset, int code, const std::string& message, const std::string& fileName) {
    lua_State* L = cocos2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    DownloadCall call{asset->getCallbackName().c_str(), code, &message, &fileName};
    if (lua_cpcall(L, callDownloadFunction, &call) != 0) {
        const char* error = lua_tostring(L, -1);
        cocos2d::log("call lua fun error:%s", error ? error : "(not a text)");
        lua_pop(L, 1);
    }
}

// handler(asset, code, message), then the handler id is released: this was its only result.
void deliverUploadResult(int handler, CurlAsset* asset, int code, const std::string& message) {
    if (handler == 0) return;
    cocos2d::LuaStack* stack = cocos2d::LuaEngine::getInstance()->getLuaStack();
    if (stack->pushFunctionByHandler(handler)) {
        lua_pop(stack->getLuaState(), 1);
        stack->pushObject(asset, kType);
        stack->pushInt(code);
        stack->pushString(message.data(), static_cast<int>(message.size()));
        stack->executeFunctionByHandler(handler, 3);
    }
    stack->removeScriptHandler(handler);
}

// createDownloader(callbackName, url) and createUploader(url, filePath), called with a colon.
template <CurlAsset* (*Create)(const std::string&, const std::string&)>
int l_create(lua_State* L, const char* name) {
    if (lua_gettop(L) != 3) {
        lua_pushnil(L);
        return 1;
    }
    const char* first = luaServiceText(L, 2);
    const char* second = luaServiceText(L, 3);
    CurlAsset* asset = nullptr;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            asset = Create(first, second);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, name, fault);
    object_to_luaval<CurlAsset>(L, kType, asset);
    return 1;
}

int l_createDownloader(lua_State* L) {
    return l_create<CurlAsset::createDownloader>(L, "createDownloader");
}

int l_createUploader(lua_State* L) {
    return l_create<CurlAsset::createUploader>(L, "createUploader");
}

// addToForm(name, value [, contentType]) and addToFileForm(name, filePath [, contentType]); with
// another count the part is still added, with empty texts, and nothing is returned.
template <int (CurlAsset::*Add)(const std::string&, const std::string&, const std::string&)>
int l_add(lua_State* L, const char* name) {
    CurlAsset* asset = luaBindingSelf<CurlAsset>(L, kType);
    if (!asset) return 0;
    const int argc = argsAfterSelf(L);
    const bool accepted = argc == 2 || argc == 3;
    const char* partName = accepted ? luaServiceText(L, 2) : "";
    const char* content = accepted ? luaServiceText(L, 3) : "";
    const char* contentType = argc == 3 ? luaServiceText(L, 4) : "";
    int result = 0;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            result = (asset->*Add)(partName, content, contentType);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, name, fault);
    if (!accepted) return 0;
    lua_pushinteger(L, result);
    return 1;
}

int l_addToForm(lua_State* L) {
    return l_add<&CurlAsset::addToForm>(L, "addToForm");
}

int l_addToFileForm(lua_State* L) {
    return l_add<&CurlAsset::addToFileForm>(L, "addToFileForm");
}

// downloadFile(saveDir, fileName [, connectTimeout = 10 [, timeout = 60]]); with another count a
// download still starts, with empty texts and the default time-outs. No value.
int l_downloadFile(lua_State* L) {
    CurlAsset* asset = luaBindingSelf<CurlAsset>(L, kType);
    if (!asset) return 0;
    const int argc = argsAfterSelf(L);
    const bool accepted = argc >= 2 && argc <= 4;
    const char* saveDir = accepted ? luaServiceText(L, 2) : "";
    const char* fileName = accepted ? luaServiceText(L, 3) : "";
    const long connectTimeout = accepted ? luaServiceInteger(L, 4, kDefaultConnectTimeout) : kDefaultConnectTimeout;
    const long timeout = accepted ? luaServiceInteger(L, 5, kDefaultTimeout) : kDefaultTimeout;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            asset->downloadFile(saveDir, fileName, connectTimeout, timeout, deliverDownloadResult);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, "downloadFile", fault);
    return 0;
}

// uploadFile(handler [, connectTimeout = 10 [, timeout = 60]]); with another count an upload still
// starts, without a handler and with the default time-outs. No value.
int l_uploadFile(lua_State* L) {
    CurlAsset* asset = luaBindingSelf<CurlAsset>(L, kType);
    if (!asset) return 0;
    const int argc = argsAfterSelf(L);
    const bool accepted = argc >= 1 && argc <= 3;
    const long connectTimeout = accepted ? luaServiceInteger(L, 3, kDefaultConnectTimeout) : kDefaultConnectTimeout;
    const long timeout = accepted ? luaServiceInteger(L, 4, kDefaultTimeout) : kDefaultTimeout;
    const int handler = accepted ? toluafix_ref_function(L, 2, 0) : 0;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            asset->uploadFile(connectTimeout, timeout, [handler](CurlAsset* target, int code, const std::string& message) {
                deliverUploadResult(handler, target, code, message);
            });
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, "uploadFile", fault);
    return 0;
}

const luaL_Reg kMethods[] = {
    {"createUploader", l_createUploader},
    {"addToForm", l_addToForm},
    {"addToFileForm", l_addToFileForm},
    {"uploadFile", l_uploadFile},
    {"createDownloader", l_createDownloader},
    {"downloadFile", l_downloadFile},
    {nullptr, nullptr},
};

} // namespace

void registerCurlAssetClass(lua_State* L) {
    registerLuaClass<CurlAsset>(L, "CurlAsset", kType, "cc.Node", kMethods);
}
