/*
 * Exposes the static AudioEngine functions to Lua as the ccexp.AudioEngine class table. Each
 * binding checks the argument count, converts the arguments starting at index 2 and calls
 * AudioEngine directly. play2d returns the new audio id, and getDuration and getState return
 * values for an id. The other bindings return the class table itself, which sits at index 1. The
 * two helpers share the count check and the return convention among bindings that have the same
 * shape.
 */
#include "lua_cocos2dx_audioengine.h"

#include <string>

#include "LuaBindingSupport.h"
#include "LuaClassRegistration.h"
#include "audio/AudioEngine.h"

using cocos2d::experimental::AudioEngine;

// The functions are static: scripts call them on the class table with a colon, so the arguments
// start at index 2.

namespace {

// Accepts one to three arguments (path, optional loop, optional volume) and returns the id from
// AudioEngine::play2d. The id stays INVALID_AUDIO_ID when the arguments do not convert.
int lua_cocos2dx_audioengine_AudioEngine_play2d(lua_State* L) {
    const char* fname = "lua_cocos2dx_audioengine_AudioEngine_play2d";
    const int argc = lua_gettop(L) - 1;
    // The volume (third argument) is read and has no effect: nothing is heard at any volume.
    if (argc < 1 || argc > 3) return luaBindingArgCountError(L, "ccexp.AudioEngine:play2d", argc, 1);
    int id = AudioEngine::INVALID_AUDIO_ID;
    bool ok = false;
    {
        std::string path;
        // Defaults for omitted arguments: play2d("a.ogg") plays once at volume 1.
        bool loop = false;
        double volume = 1;
        // The && chain stops at the first failed conversion, and the argc tests skip the optional
        // slots that were not passed. With argc 2, the loop flag is read from index 3 and the
        // volume is never read.
        ok = luaval_to_std_string(L, 2, &path, fname) &&
             (argc < 2 || luaval_to_boolean(L, 3, &loop, fname)) &&
             (argc < 3 || luaval_to_number(L, 4, &volume, fname));
        // The block ends the path string's life before either return path below runs.
        if (ok) id = AudioEngine::play2d(path, loop);
    }
    if (!ok) return luaBindingInvalidArgs(L, fname);
    lua_pushinteger(L, id);
    return 1;
}

// A function of one audio id; push gives its result.
template <class Push> int withAudioId(lua_State* L, const char* bindingName, const char* fname, Push push) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaBindingArgCountError(L, bindingName, argc, 1);
    int id = 0;
    if (!luaval_to_int32(L, 2, &id, fname)) return luaBindingInvalidArgs(L, fname);
    // push must leave exactly one value on top, because 1 is returned as the result count.
    push(id);
    return 1;
}

int lua_cocos2dx_audioengine_AudioEngine_stop(lua_State* L) {
    return withAudioId(L, "ccexp.AudioEngine:stop", "lua_cocos2dx_audioengine_AudioEngine_stop", [L](int id) {
        AudioEngine::stop(id);
        // Returns the class table at index 1 as the single result, so stop has no useful value.
        lua_settop(L, 1);
    });
}

int lua_cocos2dx_audioengine_AudioEngine_getDuration(lua_State* L) {
    return withAudioId(L, "ccexp.AudioEngine:getDuration", "lua_cocos2dx_audioengine_AudioEngine_getDuration",
                       [L](int id) { lua_pushnumber(L, AudioEngine::getDuration(id)); });
}

// The state enum is handed to Lua as its underlying int value.
int lua_cocos2dx_audioengine_AudioEngine_getState(lua_State* L) {
    return withAudioId(L, "ccexp.AudioEngine:getState", "lua_cocos2dx_audioengine_AudioEngine_getState",
                       [L](int id) { lua_pushinteger(L, static_cast<int>(AudioEngine::getState(id))); });
}

// A function without arguments.
int withoutArguments(lua_State* L, const char* bindingName, void (*call)()) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, bindingName, argc, 0);
    call();
    // Trims the stack to the class table, which becomes the result.
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_audioengine_AudioEngine_stopAll(lua_State* L) {
    return withoutArguments(L, "ccexp.AudioEngine:stopAll", &AudioEngine::stopAll);
}

int lua_cocos2dx_audioengine_AudioEngine_uncacheAll(lua_State* L) {
    return withoutArguments(L, "ccexp.AudioEngine:uncacheAll", &AudioEngine::uncacheAll);
}

int lua_cocos2dx_audioengine_AudioEngine_uncache(lua_State* L) {
    const char* fname = "lua_cocos2dx_audioengine_AudioEngine_uncache";
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaBindingArgCountError(L, "ccexp.AudioEngine:uncache", argc, 1);
    bool ok = false;
    {
        std::string path;
        // The path is only passed to uncache when it converted.
        ok = luaval_to_std_string(L, 2, &path, fname);
        if (ok) AudioEngine::uncache(path);
    }
    if (!ok) return luaBindingInvalidArgs(L, fname);
    lua_settop(L, 1);
    return 1;
}

} // namespace

int register_all_cocos2dx_audioengine(lua_State* L) {
    // Script-visible names mapped to the bindings. The {nullptr, nullptr} entry ends the list.
    static const luaL_Reg functions[] = {{"play2d", lua_cocos2dx_audioengine_AudioEngine_play2d},
                                         {"stop", lua_cocos2dx_audioengine_AudioEngine_stop},
                                         {"stopAll", lua_cocos2dx_audioengine_AudioEngine_stopAll},
                                         {"uncache", lua_cocos2dx_audioengine_AudioEngine_uncache},
                                         {"uncacheAll", lua_cocos2dx_audioengine_AudioEngine_uncacheAll},
                                         {"getDuration", lua_cocos2dx_audioengine_AudioEngine_getDuration},
                                         {"getState", lua_cocos2dx_audioengine_AudioEngine_getState},
                                         {nullptr, nullptr}};
    // The empty base name registers AudioEngine with no parent class, so Ref methods are not
    // reachable from it.
    registerLuaClass<AudioEngine>(L, "AudioEngine", "ccexp.AudioEngine", "", functions);
    return 1;
}
