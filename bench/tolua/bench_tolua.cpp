// Our tolua runtime on the bindings' hot paths, against Debian's libtolua++ as the anchor in the same
// run. Each side gets its own Lua state with the same classes (Leaf derives from Middle, which derives
// from Base) registered through its own tolua functions, the same bindings calling its own functions
// and the same script: the anchor does exactly the same work through the other implementation. Our
// functions are linked under the names ours_tolua_* (ours_renamed.h). "ratio_vs_debian" is ours over
// Debian's.
//   MethodCall: 1000 x leaf:value() from Lua (method found two bases up, self checked as "b.Base",
//               its object read).
//   PushSame:   1000 x get() from Lua (the same pointer pushed as "b.Leaf": its userdata found again).
//   PeerMethodCall: 1000 x hero:value(), hero a Leaf whose peer has a script's class as its metatable's
//               __index (the peer and the class asked first, then the method found two bases up).
//   PeerField:  1000 x hero.hp + hero.speed (hp stored in the peer, speed the script class's).
#include <benchmark/benchmark.h>

extern "C" {
#include "lualib.h"
}

#include "BenchLua.h"
#include "BenchTiming.h"
#include "tolua++.h"

// Our runtime's functions as this program links them.
extern "C" {
void ours_tolua_open(lua_State* L);
void ours_tolua_usertype(lua_State* L, const char* type);
void ours_tolua_module(lua_State* L, const char* name, int hasvar);
void ours_tolua_beginmodule(lua_State* L, const char* name);
void ours_tolua_endmodule(lua_State* L);
void ours_tolua_cclass(lua_State* L, const char* lname, const char* name, const char* base,
                       lua_CFunction col);
void ours_tolua_function(lua_State* L, const char* name, lua_CFunction func);
void ours_tolua_pushusertype(lua_State* L, void* value, const char* type);
void* ours_tolua_tousertype(lua_State* L, int narg, void* def);
int ours_tolua_isusertype(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
}

namespace {

// The tolua functions the bindings call, from one implementation.
struct ToluaApi {
    void (*open)(lua_State*);
    void (*usertype)(lua_State*, const char*);
    void (*module)(lua_State*, const char*, int);
    void (*beginmodule)(lua_State*, const char*);
    void (*endmodule)(lua_State*);
    void (*cclass)(lua_State*, const char*, const char*, const char*, lua_CFunction);
    void (*function)(lua_State*, const char*, lua_CFunction);
    void (*pushusertype)(lua_State*, void*, const char*);
    void* (*tousertype)(lua_State*, int, void*);
    int (*isusertype)(lua_State*, int, const char*, int, tolua_Error*);
};

ToluaApi g_ours = {ours_tolua_open,       ours_tolua_usertype,  ours_tolua_module,   ours_tolua_beginmodule,
                   ours_tolua_endmodule,  ours_tolua_cclass,    ours_tolua_function, ours_tolua_pushusertype,
                   ours_tolua_tousertype, ours_tolua_isusertype};
ToluaApi g_debian = {tolua_open,   tolua_usertype, tolua_module,       tolua_beginmodule, tolua_endmodule,
                     tolua_cclass, tolua_function, tolua_pushusertype, tolua_tousertype,  tolua_isusertype};

struct Thing {
    lua_Integer value = 7;
};
Thing g_thing;
Thing g_hero;

template <const ToluaApi* A> int value(lua_State* L) {
    tolua_Error err;
    if (!A->isusertype(L, 1, "b.Base", 0, &err)) return 0;
    auto* self = static_cast<Thing*>(A->tousertype(L, 1, nullptr));
    lua_pushinteger(L, self ? self->value : 0);
    return 1;
}

template <const ToluaApi* A> int get(lua_State* L) {
    A->pushusertype(L, &g_thing, "b.Leaf");
    return 1;
}

// A Lua state with the classes, the global leaf and get, and the two loops as globals.
template <const ToluaApi* A> lua_State* newState() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    A->open(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    A->module(L, "b", 0);
    A->beginmodule(L, "b");
    const char* classes[][3] = {
        {"Base", "b.Base", ""}, {"Middle", "b.Middle", "b.Base"}, {"Leaf", "b.Leaf", "b.Middle"}};
    for (auto& c : classes) {
        A->usertype(L, c[1]);
        A->cclass(L, c[0], c[1], c[2], nullptr);
    }
    A->beginmodule(L, "Base");
    A->function(L, "value", value<A>);
    A->endmodule(L);
    A->endmodule(L);
    lua_pop(L, 1);
    lua_register(L, "get", get<A>);
    A->pushusertype(L, &g_thing, "b.Leaf");
    lua_setglobal(L, "leaf");
    A->pushusertype(L, &g_hero, "b.Leaf");
    lua_setglobal(L, "hero");
    RunBenchScript(L, "function methodCall() local o, s = leaf, 0 for i = 1, 1000 do s = s + o:value() end "
                      "return s end\n"
                      "function pushSame() local s = 0 for i = 1, 1000 do s = s + (get() and 1 or 0) end "
                      "return s end\n"
                      "local Hero = {speed = 2}\n"
                      "tolua.setpeer(hero, setmetatable({}, {__index = Hero}))\n"
                      "hero.hp = 1\n"
                      "function peerMethodCall() local o, s = hero, 0 for i = 1, 1000 do s = s + o:value() end "
                      "return s end\n"
                      "function peerField() local o, s = hero, 0 for i = 1, 1000 do s = s + o.hp + o.speed end "
                      "return s end");
    return L;
}

lua_Integer callLoop(lua_State* L, const char* loop) {
    lua_getglobal(L, loop);
    lua_call(L, 0, 1);
    const lua_Integer result = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return result;
}

void runPair(benchmark::State& state, const char* loop, lua_Integer expected) {
    lua_State* ours = newState<&g_ours>();
    lua_State* debian = newState<&g_debian>();
    if (callLoop(ours, loop) != expected || callLoop(debian, loop) != expected) {
        state.SkipWithError("the loops do not give the same result");
    } else {
        const PairTimes times = TimedPair(
            state, [&] { benchmark::DoNotOptimize(callLoop(ours, loop)); },
            [&] { benchmark::DoNotOptimize(callLoop(debian, loop)); });
        state.counters["ns_per_1000"] = times.oursNs;
        state.counters["anchor_ns_per_1000"] = times.anchorNs;
        state.counters["ratio_vs_debian"] = times.ratio();
    }
    lua_close(ours);
    lua_close(debian);
}

BENCHMARK_CAPTURE(runPair, MethodCall, "methodCall", 7000);
BENCHMARK_CAPTURE(runPair, PushSame, "pushSame", 1000);
BENCHMARK_CAPTURE(runPair, PeerMethodCall, "peerMethodCall", 7000);
BENCHMARK_CAPTURE(runPair, PeerField, "peerField", 3000);

} // namespace
