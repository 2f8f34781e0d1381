#include "lua_audio_recorder.h"

#include <string>

#include "AudioRecorder.h"
#include "CCmd_Data.h"
#include "LuaBindingSupport.h"
#include "LuaClassRegistration.h"
#include "LuaEngine.h"
#include "LuaHandler.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "tolua_fix.h"

using cocos2d::CCmd_Data;

// The hand-written bindings of the voice-file packer raise no Lua error: a wrong call does nothing and
// returns nothing. Texts are read with Lua's string conversion (anything else counts as empty).

namespace {

const char* const kType = "cc.AudioRecorder";

AudioRecorder* self(lua_State* L) {
    return luaBindingSelf<AudioRecorder>(L, kType);
}

// The text at lo as a copy-free pointer; empty for values that are neither strings nor numbers.
const char* text(lua_State* L, int lo) {
    const char* value = lua_tostring(L, lo);
    return value ? value : "";
}

// Runs the native part of a binding; a C++ fault is raised (never returning) only after the work's
// scope has ended. Returns 0, the binding's count of results.
template <class Body> int runNative(lua_State* L, const char* functionName, Body&& body) {
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            body();
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, functionName, fault);
    return 0;
}

int l_getInstance(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    tolua_pushusertype(L, AudioRecorder::getInstance(), kType);
    return 1;
}

int l_init(lua_State* L) {
    AudioRecorder* recorder = self(L);
    if (!recorder || lua_gettop(L) != 3) {
        cocos2d::log(" init AudioRecorder error ");
        return 0;
    }
    const char* recordDir = text(L, 2);
    const char* saveDir = text(L, 3);
    return runNative(L, "AudioRecorder:init", [&] { recorder->init(recordDir, saveDir); });
}

int l_startRecord(lua_State* L) {
    AudioRecorder* recorder = self(L);
    const int argc = lua_gettop(L);
    if (!recorder || (argc != 1 && argc != 2)) return 0;
    const char* name = argc == 2 ? text(L, 2) : AudioRecorder::kDefaultRecordFile;
    return runNative(L, "AudioRecorder:startRecord", [&] { recorder->setRecordFile(name); });
}

int l_endRecord(lua_State* L) {
    AudioRecorder* recorder = self(L);
    if (recorder) recorder->checkInitialised();
    return 0;
}

int l_createSendBuffer(lua_State* L) {
    AudioRecorder* recorder = self(L);
    if (!recorder) return 0;
    CCmd_Data* buffer = nullptr;
    runNative(L, "AudioRecorder:createSendBuffer", [&] { buffer = recorder->createSendBuffer(); });
    if (!buffer) return 0;
    object_to_luaval<CCmd_Data>(L, "cc.CCmd_Data", buffer);
    return 1;
}

int l_saveRecordFile(lua_State* L) {
    AudioRecorder* recorder = self(L);
    tolua_Error err;
    // The buffer must be a live message buffer: the record is read straight from its byte area.
    if (!recorder || lua_gettop(L) != 3 || !tolua_isusertype(L, 2, "cc.CCmd_Data", 0, &err)) return 0;
    auto* cmd = static_cast<CCmd_Data*>(tolua_tousertype(L, 2, nullptr));
    if (!cmd) return 0;
    return runNative(L, "AudioRecorder:saveRecordFile", [&] {
        AudioRecorder::SavedRecord saved;
        if (!recorder->saveRecordFile(cmd, &saved)) return;
        // A new handler id at every call, for its one call: let go right after it.
        const int handler = toluafix_ref_function(L, 3, 0);
        cocos2d::LuaStack* stack = cocos2d::LuaEngine::getInstance()->getLuaStack();
        stack->pushInt(static_cast<int32_t>(saved.a));
        stack->pushInt(static_cast<int32_t>(saved.b));
        stack->pushString(saved.path.c_str(), static_cast<int>(saved.path.size()));
        stack->executeFunctionByHandler(handler, 3);
        stack->removeScriptHandler(handler);
    });
}

int l_setFinishCallBack(lua_State* L) {
    AudioRecorder* recorder = self(L);
    if (!recorder || lua_gettop(L) != 3) return 0;
    const int audioId = static_cast<int>(lua_tointeger(L, 2));
    const int handlerId = toluafix_ref_function(L, 3, 0);
    return runNative(L, "AudioRecorder:setFinishCallBack", [&] {
        // The handler goes with the callable, which the engine drops after the sound's end, when the
        // sound stops or another callable replaces it, and at once for a sound that is not playing.
        const auto handler = LuaHandler::share(handlerId);
        cocos2d::experimental::AudioEngine::setFinishCallback(audioId, [handler](int id, const std::string& path) {
            cocos2d::LuaStack* stack = cocos2d::LuaEngine::getInstance()->getLuaStack();
            stack->pushInt(id);
            stack->pushString(path.c_str(), static_cast<int>(path.size()));
            stack->executeFunctionByHandler(handler->id(), 2);
        });
    });
}

const luaL_Reg kMethods[] = {
    {"getInstance", l_getInstance},
    {"init", l_init},
    {"startRecord", l_startRecord},
    {"endRecord", l_endRecord},
    {"createSendBuffer", l_createSendBuffer},
    {"saveRecordFile", l_saveRecordFile},
    {"setFinishCallBack", l_setFinishCallBack},
    {nullptr, nullptr},
};

} // namespace

void registerAudioRecorderClass(lua_State* L) {
    registerLuaClass<AudioRecorder>(L, "AudioRecorder", kType, "", kMethods);
}
