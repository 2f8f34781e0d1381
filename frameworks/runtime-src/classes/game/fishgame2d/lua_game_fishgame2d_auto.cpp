// The "game" module: generated-style bindings of NewPathManager and MathAide. Every binding checks its
// argument count, converts every argument, calls the native operation and returns its result or its
// first value (so calls chain). Errors are raised only from frames without live C++ objects: the parts
// holding strings or lists run in a helper that has returned before luaL_error jumps.

#include "lua_game_fishgame2d_auto.hpp"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "LuaBasicConversions.h"
#include "LuaBindingErrors.h"
#include "LuaBindingSupport.h"
#include "LuaClassRegistration.h"
#include "LuaEngine.h"
#include "MathAide.h"
#include "NewPathManager.h"
#include "tolua_fix.h"

using game::fishgame2d::MathAide;
using game::fishgame2d::NewPathManager;

namespace {

// The type name that SELF_OR_RAISE checks the receiver against and that GetInstance pushes its
// object as, so the pushed object passes that check.
constexpr const char* kManagerType = "game.NewPathManager";

// Leaves the first value as the one result, so that method calls chain.
int ReturnFirst(lua_State* L) {
    // Keeps only index 1, the value the method was called on: obj:SetScreen(800, 480) returns obj,
    // so calls can chain.
    lua_settop(L, 1);
    return 1;
}

// Reports of a threaded load, run on the main thread.
void OnLoadProgress(int loaded, int total, int handler) {
    // Id 0 means no script function was given, so there is nothing to call.
    if (handler == 0) return;
    cocos2d::LuaStack* stack = cocos2d::LuaEngine::getInstance()->getLuaStack();
    stack->pushInt(loaded);
    stack->pushInt(total);
    // The handler gets two values, loaded and total.
    stack->executeFunctionByHandler(handler, 2);
    stack->clean();
}

// The completion is the load's last report: its handler is let go after it.
void OnLoadDone(int handler) {
    if (handler == 0) return;
    cocos2d::LuaStack* stack = cocos2d::LuaEngine::getInstance()->getLuaStack();
    // Completion sends (0, 0, true): the third value sets it apart from a progress report, which
    // has only two.
    stack->pushInt(0);
    stack->pushInt(0);
    stack->pushBoolean(true);
    stack->executeFunctionByHandler(handler, 3);
    stack->clean();
    // Removed only after the call, so the handler stays registered while it runs.
    stack->removeScriptHandler(handler);
}

// ---- game.NewPathManager ----

#define CHECK_COUNT(text, expected)                                                                        \
    do {                                                                                                   \
        const int argc = lua_gettop(L) - 1;                                                                \
        if (argc != (expected)) return luaL_error(L, text, kName, argc, (expected));                       \
    } while (0)

// Like CHECK_COUNT, it uses locals of the binding: L and kFunction must be in scope. The receiver
// at index 1 must be a game.NewPathManager; otherwise luaBindingInvalidCobj reports against
// kFunction.
#define SELF_OR_RAISE(cobj)                                                                                \
    NewPathManager* cobj = luaBindingSelf<NewPathManager>(L, kManagerType);                               \
    if (cobj == nullptr) return luaBindingInvalidCobj(L, kFunction)

using LoadOne = void (NewPathManager::*)(const std::string&);
using LoadList = void (NewPathManager::*)(const std::vector<std::string>&, const NewPathManager::ProgressCallback&,
                                          const NewPathManager::DoneCallback&);
using ThreadLoadList = bool (NewPathManager::*)(const std::vector<std::string>&, NewPathManager::ProgressCallback,
                                                NewPathManager::DoneCallback);

// The shared body of the three single-file loaders: kName goes into the count error, kFunction
// into conversion and native errors, and the member pointer picks which loader runs.
int BindLoadOne(lua_State* L, const char* kName, const char* kFunction, LoadOne load) {
    // Exactly one value after the receiver: the file name.
    CHECK_COUNT(LUA_BINDING_ERR_ARG_COUNT, 1);
    SELF_OR_RAISE(cobj);
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::string fileName;
            // A value that does not convert to a string stops here, before the loader runs.
            if (!luaval_to_std_string(L, 2, &fileName, kFunction)) return false;
            (cobj->*load)(fileName);
            return true;
        },
        fault);
    // Any outcome but Ok becomes a Lua error naming kFunction with what fault recorded; Ok returns
    // the receiver.
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, kFunction, fault);
    return ReturnFirst(L);
}

// The script form takes the table alone. A second and third value, where the native loaders take their
// progress and done callables, cannot carry callables from a script: they are ignored and the files
// load without callbacks, as the one-value form does. The thread loaders are the way to get reports.
int BindLoadList(lua_State* L, const char* kName, const char* kFunction, LoadList load) {
    const int argc = lua_gettop(L) - 1;
    // One to three values are allowed, yet the message states 1 as the expected count, the one
    // value a script must give.
    if (argc < 1 || argc > 3) return luaL_error(L, LUA_BINDING_ERR_ARG_COUNT, kName, argc, 1);
    SELF_OR_RAISE(cobj);
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::vector<std::string> fileNames;
            // Only the table at index 2 is read; values at indices 3 and 4 are never converted.
            if (!luaval_to_std_vector_string(L, 2, &fileNames, kFunction)) return false;
            (cobj->*load)(fileNames, nullptr, nullptr);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, kFunction, fault);
    return ReturnFirst(L);
}

// The shared body of the thread loaders: exactly two values, the file table and the handler
// function.
int BindThreadLoadList(lua_State* L, const char* kName, const char* kFunction, ThreadLoadList load) {
    CHECK_COUNT(LUA_BINDING_ERR_ARG_COUNT, 2);
    SELF_OR_RAISE(cobj);
    // Kept outside the lambda because the cleanup after it needs the handler id and whether the
    // loader accepted the load.
    int handler = 0;
    bool started = false;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::vector<std::string> fileNames;
            const bool converted = luaval_to_std_vector_string(L, 2, &fileNames, kFunction);
            // The handler id is taken before the table's conversion is looked at.
            handler = toluafix_ref_function(L, 3, 0);
            // A failed table still leaves the reference made above; started stays false, so the
            // cleanup below removes it.
            if (!converted) return false;
            NewPathManager::ProgressCallback progress;
            NewPathManager::DoneCallback done;
            // Without a function the callables stay empty, so the loader has nothing to report to.
            if (handler != 0) {
                // The callables copy the id by value, because they are called after this binding
                // has returned.
                progress = [handler](int loaded, int total) { OnLoadProgress(loaded, total, handler); };
                done = [handler] { OnLoadDone(handler); };
            }
            // The loader's answer: true means it took the load and now owns the callables, which
            // it will call later.
            started = (cobj->*load)(fileNames, std::move(progress), std::move(done));
            return true;
        },
        fault);
    // A load that never started never reports: nothing will call its handler.
    if (!started && handler != 0) toluafix_remove_function_by_refid(L, handler);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, kFunction, fault);
    return ReturnFirst(L);
}

// Each entry point names itself twice, as kName for count errors and as kFunction for conversion
// and native errors.
int lua_game_fishgame2d_NewPathManager_LoadSinglePhaseGroupPathFile(lua_State* L) {
    return BindLoadOne(L, "game.NewPathManager:LoadSinglePhaseGroupPathFile",
                       "lua_game_fishgame2d_NewPathManager_LoadSinglePhaseGroupPathFile",
                       &NewPathManager::LoadSinglePhaseGroupPathFile);
}

int lua_game_fishgame2d_NewPathManager_LoadMutiPhasePathFile(lua_State* L) {
    return BindLoadOne(L, "game.NewPathManager:LoadMutiPhasePathFile",
                       "lua_game_fishgame2d_NewPathManager_LoadMutiPhasePathFile",
                       &NewPathManager::LoadMutiPhasePathFile);
}

int lua_game_fishgame2d_NewPathManager_LoadSinglePhasePathFile(lua_State* L) {
    return BindLoadOne(L, "game.NewPathManager:LoadSinglePhasePathFile",
                       "lua_game_fishgame2d_NewPathManager_LoadSinglePhasePathFile",
                       &NewPathManager::LoadSinglePhasePathFile);
}

int lua_game_fishgame2d_NewPathManager_LoadSinglePhasePathFiles(lua_State* L) {
    return BindLoadList(L, "game.NewPathManager:LoadSinglePhasePathFiles",
                        "lua_game_fishgame2d_NewPathManager_LoadSinglePhasePathFiles",
                        &NewPathManager::LoadSinglePhasePathFiles);
}

int lua_game_fishgame2d_NewPathManager_LoadMutiPhasePathFiles(lua_State* L) {
    return BindLoadList(L, "game.NewPathManager:LoadMutiPhasePathFiles",
                        "lua_game_fishgame2d_NewPathManager_LoadMutiPhasePathFiles",
                        &NewPathManager::LoadMutiPhasePathFiles);
}

int lua_game_fishgame2d_NewPathManager_LoadSinglePhaseGroupPathFiles(lua_State* L) {
    return BindLoadList(L, "game.NewPathManager:LoadSinglePhaseGroupPathFiles",
                        "lua_game_fishgame2d_NewPathManager_LoadSinglePhaseGroupPathFiles",
                        &NewPathManager::LoadSinglePhaseGroupPathFiles);
}

int lua_game_fishgame2d_NewPathManager_ThreadLoadMutiPhasePathFiles(lua_State* L) {
    return BindThreadLoadList(L, "game.NewPathManager:ThreadLoadMutiPhasePathFiles",
                              "lua_game_fishgame2d_NewPathManager_ThreadLoadMutiPhasePathFiles",
                              &NewPathManager::ThreadLoadMutiPhasePathFiles);
}

int lua_game_fishgame2d_NewPathManager_ThreadLoadSinglePhasePathFiles(lua_State* L) {
    return BindThreadLoadList(L, "game.NewPathManager:ThreadLoadSinglePhasePathFiles",
                              "lua_game_fishgame2d_NewPathManager_ThreadLoadSinglePhasePathFiles",
                              &NewPathManager::ThreadLoadSinglePhasePathFiles);
}

int lua_game_fishgame2d_NewPathManager_ThreadLoadSinglePhaseGroupPathFiles(lua_State* L) {
    return BindThreadLoadList(L, "game.NewPathManager:ThreadLoadSinglePhaseGroupPathFiles",
                              "lua_game_fishgame2d_NewPathManager_ThreadLoadSinglePhaseGroupPathFiles",
                              &NewPathManager::ThreadLoadSinglePhaseGroupPathFiles);
}

int lua_game_fishgame2d_NewPathManager_SetScreen(lua_State* L) {
    const char* kName = "game.NewPathManager:SetScreen";
    const char* kFunction = "lua_game_fishgame2d_NewPathManager_SetScreen";
    CHECK_COUNT(LUA_BINDING_ERR_ARG_COUNT, 2);
    SELF_OR_RAISE(cobj);
    // Converted into doubles first, then narrowed to float for the native call.
    double width = 0, height = 0;
    bool ok = luaval_to_number(L, 2, &width, kFunction);
    // The conversion stands to the left of && ok, so it runs even after an earlier failure, and
    // every argument is tried before the one error.
    ok = luaval_to_number(L, 3, &height, kFunction) && ok;
    // This frame holds only numbers, so luaL_error can jump out of it directly.
    if (!ok) return luaL_error(L, LUA_BINDING_ERR_INVALID_ARGS, kFunction);
    cobj->SetScreen(static_cast<float>(width), static_cast<float>(height));
    return ReturnFirst(L);
}

int lua_game_fishgame2d_NewPathManager_SetNodePos(lua_State* L) {
    const char* kName = "game.NewPathManager:SetNodePos";
    const char* kFunction = "lua_game_fishgame2d_NewPathManager_SetNodePos";
    // Eleven script values; together with the receiver they fill stack indices 1 to 12.
    CHECK_COUNT(LUA_BINDING_ERR_ARG_COUNT, 11);
    SELF_OR_RAISE(cobj);
    int type = 0, pathId = 0, index = 0;
    cocos2d::Node* node = nullptr;
    double now = 0, start = 0, duration = 0, ignored = 0, offsetX = 0, offsetY = 0;
    bool flip = false;
    // Stack index i holds script value i - 1: type is value 1 at index 2, and offsetY is value 11
    // at index 12.
    bool ok = luaval_to_int32(L, 2, &type, kFunction);
    // The second value must be a cc.Node object; otherwise ok turns false and the call raises
    // below.
    ok = luaval_to_object<cocos2d::Node>(L, 3, "cc.Node", &node, kFunction) && ok;
    ok = luaval_to_int32(L, 4, &pathId, kFunction) && ok;
    ok = luaval_to_int32(L, 5, &index, kFunction) && ok;
    ok = luaval_to_number(L, 6, &now, kFunction) && ok;
    ok = luaval_to_number(L, 7, &start, kFunction) && ok;
    ok = luaval_to_number(L, 8, &duration, kFunction) && ok;
    ok = luaval_to_boolean(L, 9, &flip, kFunction) && ok;
    // Value 9 is checked as a number like the others and passed on, narrowed to float, as
    // SetNodePos's ninth argument.
    ok = luaval_to_number(L, 10, &ignored, kFunction) && ok;
    ok = luaval_to_number(L, 11, &offsetX, kFunction) && ok;
    ok = luaval_to_number(L, 12, &offsetY, kFunction) && ok;
    if (!ok) return luaL_error(L, LUA_BINDING_ERR_INVALID_ARGS, kFunction);
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            // now, start and duration stay doubles; only the last three values are narrowed to
            // float.
            cobj->SetNodePos(type, node, pathId, index, now, start, duration, flip, static_cast<float>(ignored),
                             static_cast<float>(offsetX), static_cast<float>(offsetY));
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, kFunction, fault);
    return ReturnFirst(L);
}

int lua_game_fishgame2d_NewPathManager_GetFishPathDuration(lua_State* L) {
    const char* kName = "game.NewPathManager:GetFishPathDuration";
    const char* kFunction = "lua_game_fishgame2d_NewPathManager_GetFishPathDuration";
    // Three values: type, path id and index, all as 32-bit integers.
    CHECK_COUNT(LUA_BINDING_ERR_ARG_COUNT, 3);
    SELF_OR_RAISE(cobj);
    int type = 0, pathId = 0, index = 0;
    bool ok = luaval_to_int32(L, 2, &type, kFunction);
    ok = luaval_to_int32(L, 3, &pathId, kFunction) && ok;
    ok = luaval_to_int32(L, 4, &index, kFunction) && ok;
    if (!ok) return luaL_error(L, LUA_BINDING_ERR_INVALID_ARGS, kFunction);
    int duration = 0;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            duration = cobj->GetFishPathDuration(type, pathId, index);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, kFunction, fault);
    // The int duration is pushed as a Lua number; this method returns that value instead of the
    // receiver.
    lua_pushnumber(L, duration);
    return 1;
}

int lua_game_fishgame2d_NewPathManager_clearPathFile(lua_State* L) {
    const char* kName = "game.NewPathManager:clearPathFile";
    const char* kFunction = "lua_game_fishgame2d_NewPathManager_clearPathFile";
    // Takes no values besides the receiver.
    CHECK_COUNT(LUA_BINDING_ERR_ARG_COUNT, 0);
    SELF_OR_RAISE(cobj);
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            cobj->clearPathFile();
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, kFunction, fault);
    return ReturnFirst(L);
}

int lua_game_fishgame2d_NewPathManager_Release(lua_State* L) {
    const char* kName = "game.NewPathManager:Release";
    // Only the count is checked; index 1 is never read, so any first value, the class table
    // included, passes.
    CHECK_COUNT(LUA_BINDING_ERR_ARG_COUNT_ALT, 0);
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [] {
            // A static call: no object is needed, which is why no receiver is fetched.
            NewPathManager::Release();
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, "lua_game_fishgame2d_NewPathManager_Release", fault);
    return ReturnFirst(L);
}

int lua_game_fishgame2d_NewPathManager_GetInstance(lua_State* L) {
    const char* kName = "game.NewPathManager:GetInstance";
    // As with Release, only the count is checked and index 1 is never read.
    CHECK_COUNT(LUA_BINDING_ERR_ARG_COUNT_ALT, 0);
    NewPathManager* manager = nullptr;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            manager = NewPathManager::GetInstance();
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, "lua_game_fishgame2d_NewPathManager_GetInstance", fault);
    // Pushed under kManagerType, so the methods registered below accept the returned object as
    // their receiver.
    object_to_luaval<NewPathManager>(L, kManagerType, manager);
    return 1;
}

// ---- game.MathAide ----

// Converts the four coordinates that CalcAngle and CalcDistance take.
bool FourFloats(lua_State* L, float (&values)[4], const char* function) {
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        double value = 0;
        // Reads indices 2 to 5, the four values after the first; each conversion runs even after
        // an earlier one failed.
        ok = luaval_to_number(L, i + 2, &value, function) && ok;
        // Narrowed to float to match the parameters of CalcAngle and CalcDistance.
        values[i] = static_cast<float>(value);
    }
    return ok;
}

int lua_game_fishgame2d_MathAide_CalcAngle(lua_State* L) {
    const char* kName = "game.MathAide:CalcAngle";
    const char* kFunction = "lua_game_fishgame2d_MathAide_CalcAngle";
    // Index 1 is not inspected: any first value passes, and only the four values after it are
    // read.
    CHECK_COUNT(LUA_BINDING_ERR_ARG_COUNT_ALT, 4);
    float v[4];
    // The coordinates sit in a plain float array, so this frame can raise directly.
    if (!FourFloats(L, v, kFunction)) return luaL_error(L, LUA_BINDING_ERR_INVALID_ARGS, kFunction);
    // Returns the computed angle as a number, not the value the call was made on.
    lua_pushnumber(L, MathAide::CalcAngle(v[0], v[1], v[2], v[3]));
    return 1;
}

int lua_game_fishgame2d_MathAide_CalcDistance(lua_State* L) {
    const char* kName = "game.MathAide:CalcDistance";
    const char* kFunction = "lua_game_fishgame2d_MathAide_CalcDistance";
    CHECK_COUNT(LUA_BINDING_ERR_ARG_COUNT_ALT, 4);
    float v[4];
    if (!FourFloats(L, v, kFunction)) return luaL_error(L, LUA_BINDING_ERR_INVALID_ARGS, kFunction);
    // Returns the distance computed from the four values as a number.
    lua_pushnumber(L, MathAide::CalcDistance(v[0], v[1], v[2], v[3]));
    return 1;
}

int lua_game_fishgame2d_MathAide_Combination(lua_State* L) {
    const char* kName = "game.MathAide:Combination";
    const char* kFunction = "lua_game_fishgame2d_MathAide_Combination";
    // Two integers after the first value, n and r, in that order.
    CHECK_COUNT(LUA_BINDING_ERR_ARG_COUNT_ALT, 2);
    int n = 0, r = 0;
    bool ok = luaval_to_int32(L, 2, &n, kFunction);
    ok = luaval_to_int32(L, 3, &r, kFunction) && ok;
    if (!ok) return luaL_error(L, LUA_BINDING_ERR_INVALID_ARGS, kFunction);
    // The result is pushed as a Lua number.
    lua_pushnumber(L, MathAide::Combination(n, r));
    return 1;
}

int lua_game_fishgame2d_MathAide_Factorial(lua_State* L) {
    const char* kName = "game.MathAide:Factorial";
    const char* kFunction = "lua_game_fishgame2d_MathAide_Factorial";
    CHECK_COUNT(LUA_BINDING_ERR_ARG_COUNT_ALT, 1);
    int n = 0;
    // A single integer after the first value; a value that does not convert raises before
    // Factorial runs.
    if (!luaval_to_int32(L, 2, &n, kFunction)) return luaL_error(L, LUA_BINDING_ERR_INVALID_ARGS, kFunction);
    lua_pushnumber(L, MathAide::Factorial(n));
    return 1;
}

#undef CHECK_COUNT
#undef SELF_OR_RAISE

int lua_register_game_fishgame2d_NewPathManager(lua_State* L) {
    // Static so the table outlives this call; the pair of nulls ends it, as luaL_Reg lists
    // require.
    static const luaL_Reg methods[] = {
        {"LoadSinglePhaseGroupPathFile", lua_game_fishgame2d_NewPathManager_LoadSinglePhaseGroupPathFile},
        {"SetScreen", lua_game_fishgame2d_NewPathManager_SetScreen},
        {"SetNodePos", lua_game_fishgame2d_NewPathManager_SetNodePos},
        {"LoadMutiPhasePathFile", lua_game_fishgame2d_NewPathManager_LoadMutiPhasePathFile},
        {"GetFishPathDuration", lua_game_fishgame2d_NewPathManager_GetFishPathDuration},
        {"ThreadLoadMutiPhasePathFiles", lua_game_fishgame2d_NewPathManager_ThreadLoadMutiPhasePathFiles},
        {"ThreadLoadSinglePhasePathFiles", lua_game_fishgame2d_NewPathManager_ThreadLoadSinglePhasePathFiles},
        {"LoadSinglePhasePathFiles", lua_game_fishgame2d_NewPathManager_LoadSinglePhasePathFiles},
        {"LoadMutiPhasePathFiles", lua_game_fishgame2d_NewPathManager_LoadMutiPhasePathFiles},
        {"ThreadLoadSinglePhaseGroupPathFiles", lua_game_fishgame2d_NewPathManager_ThreadLoadSinglePhaseGroupPathFiles},
        {"LoadSinglePhasePathFile", lua_game_fishgame2d_NewPathManager_LoadSinglePhasePathFile},
        {"LoadSinglePhaseGroupPathFiles", lua_game_fishgame2d_NewPathManager_LoadSinglePhaseGroupPathFiles},
        {"clearPathFile", lua_game_fishgame2d_NewPathManager_clearPathFile},
        {"Release", lua_game_fishgame2d_NewPathManager_Release},
        {"GetInstance", lua_game_fishgame2d_NewPathManager_GetInstance},
        {nullptr, nullptr},
    };
    // Registered as NewPathManager under the type kManagerType with cc.Ref as its base, so values
    // pushed under kManagerType find these methods.
    registerLuaClass<NewPathManager>(L, "NewPathManager", kManagerType, "cc.Ref", methods);
    return 1;
}

int lua_register_game_fishgame2d_MathAide(lua_State* L) {
    static const luaL_Reg methods[] = {
        {"Combination", lua_game_fishgame2d_MathAide_Combination},
        {"Factorial", lua_game_fishgame2d_MathAide_Factorial},
        {"CalcAngle", lua_game_fishgame2d_MathAide_CalcAngle},
        {"CalcDistance", lua_game_fishgame2d_MathAide_CalcDistance},
        {nullptr, nullptr},
    };
    // MathAide is registered under the type game.MathAide with its own methods table.
    registerLuaClass<MathAide>(L, "MathAide", "game.MathAide", "", methods);
    return 1;
}

} // namespace

// Registers both classes into the module game; the Lua state must already hold the cc.Ref type for
// NewPathManager's base to resolve.
int register_all_game_fishgame2d(lua_State* L) {
    tolua_open(L);
    // Declares the module, then tolua_beginmodule enters it so the classes register inside it.
    tolua_module(L, "game", 0);
    tolua_beginmodule(L, "game");
    lua_register_game_fishgame2d_NewPathManager(L);
    lua_register_game_fishgame2d_MathAide(L);
    // Closes the module that tolua_beginmodule opened; each begin needs its end.
    tolua_endmodule(L);
    return 1;
}
