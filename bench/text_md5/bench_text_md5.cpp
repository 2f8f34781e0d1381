// The global md5 called from Lua, per call, against two anchors measured in the same run on the same
// text:
// - a Lua call of a C function that does nothing: the same Lua loop, global lookup, argument and
//   call, only without a digest, so "vs_empty_call" is md5's whole price in units of a bare binding
//   call;
// - OpenSSL's one-shot MD5() of the same bytes with the same upper-case hex form, from C++: the digest work
//   alone, so "vs_openssl" shows what the binding and the host's digest add to it.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "BenchTiming.h"
#include "OpensslMd5Hex.h"
#include "lua_text_globals.h"

namespace {

constexpr int kCallsPerIteration = 1000;
std::map<int64_t, double> g_emptyCallNs, g_opensslNs;

int emptyCall(lua_State*) {
    return 0;
}

std::string text(int64_t size) {
    std::string bytes(static_cast<size_t>(size), 'a');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + i * 7 % 26);
    return bytes;
}

// A Lua state with md5 and the empty function as globals, and the loop that calls one of them.
class LuaLoop {
  public:
    explicit LuaLoop(const std::string& bytes) : L(luaL_newstate()) {
        luaL_openlibs(L);
        lua_register(L, "md5", lua_text_md5);
        lua_register(L, "emptyCall", emptyCall);
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, "text");
        luaL_dostring(L, "function loop(name, n) local f, s = _G[name], text for i = 1, n do f(s) end end");
    }
    ~LuaLoop() { lua_close(L); }
    std::string md5() {
        luaL_dostring(L, "return md5(text)");
        std::string digest = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_settop(L, 0);
        return digest;
    }
    // Nanoseconds per call of the named global from Lua.
    double run(benchmark::State& state, const char* name) {
        return TimedLoop(state, [&] {
                   lua_getglobal(L, "loop");
                   lua_pushstring(L, name);
                   lua_pushinteger(L, kCallsPerIteration);
                   if (lua_pcall(L, 2, 0, 0) != 0) state.SkipWithError(lua_tostring(L, -1));
               }) /
               kCallsPerIteration;
    }

  private:
    lua_State* L;
};

void BM_EmptyCallFromLua(benchmark::State& state) {
    LuaLoop loop(text(state.range(0)));
    g_emptyCallNs[state.range(0)] = loop.run(state, "emptyCall");
}

void BM_OpensslMd5(benchmark::State& state) {
    const std::string bytes = text(state.range(0));
    g_opensslNs[state.range(0)] = TimedLoop(state, [&] {
        for (int i = 0; i < kCallsPerIteration; ++i)
            benchmark::DoNotOptimize(opensslMd5Hex(bytes));
    }) / kCallsPerIteration;
}

void BM_Md5FromLua(benchmark::State& state) {
    LuaLoop loop(text(state.range(0)));
    if (loop.md5() != opensslMd5Hex(text(state.range(0)))) {
        state.SkipWithError("digests differ");
        return;
    }
    const double ns = loop.run(state, "md5");
    state.counters["ns_per_call"] = ns;
    if (g_emptyCallNs[state.range(0)] > 0) state.counters["vs_empty_call"] = ns / g_emptyCallNs[state.range(0)];
    if (g_opensslNs[state.range(0)] > 0) state.counters["vs_openssl"] = ns / g_opensslNs[state.range(0)];
}

BENCHMARK(BM_EmptyCallFromLua)->Arg(16)->Arg(1024);
BENCHMARK(BM_OpensslMd5)->Arg(16)->Arg(1024);
BENCHMARK(BM_Md5FromLua)->Arg(16)->Arg(1024);

} // namespace
