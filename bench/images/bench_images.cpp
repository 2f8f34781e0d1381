// The image globals' hot paths, each beside its anchor in the same run:
// - checkData called from a Lua loop on a loaded 64 x 64 picture, against the same loop calling an
//   empty native function with the same two arguments: the anchor is the bare cost of a Lua call into
//   C, the floor of any binding, so "vs_anchor" is what the lookup and its four results add (goal:
//   within 3x);
// - BmpLoader::loadBmpAsRgba of a 196 x 196 file, against the same file read with one fread and turned
//   from bottom-up BGRX into top-down RGBA by a plain loop written here: the same reading and the same
//   byte swap without the engine's file utilities ("vs_anchor" near 1 is the goal).

#include <benchmark/benchmark.h>

#include "BenchLua.h"
#include "BenchTiming.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "BmpLoader.h"
#include "LuaEngine.h"
#include "TestDir.h"
#include "TestImages.h"
#include "lua_image_globals.h"

namespace {

constexpr int kCallsPerLoop = 1000;

TestDir& Folder() {
    static TestDir folder;
    return folder;
}

// The Lua state with checkData on a loaded picture and the anchor function "noop".
lua_State* ScriptState() {
    static lua_State* L = [] {
        static AppDelegate app; // the owner of the pixel lookup
        const std::string picture = Folder().file("picture.png");
        std::vector<uint8_t> pixels(64 * 64 * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7);
        testimages::writePng(picture, 64, 64, pixels);
        lua_State* state = cocos2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        lua_register(state, "loadImageByte", lua_host_loadImageByte);
        lua_register(state, "checkData", lua_host_checkData);
        lua_register(state, "noop", [](lua_State*) { return 0; });
        lua_pushstring(state, picture.c_str());
        lua_setglobal(state, "picture");
        const char* script = R"(
            assert(loadImageByte(picture))
            function lookAll()
                for i = 1, 1000 do checkData(i % 64, 17) end
            end
            function callAll()
                for i = 1, 1000 do noop(i % 64, 17) end
            end
        )";
        RunBenchScript(state, script);
        return state;
    }();
    return L;
}

double RunScriptLoop(benchmark::State& state, const char* function) {
    lua_State* L = ScriptState();
    const double ns = TimedLoop(state, [&] {
        lua_getglobal(L, function);
        lua_call(L, 0, 0);
    });
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
    return ns / kCallsPerLoop;
}

double g_callAnchorNs = 0;
double g_readAnchorNs = 0;

void BM_Anchor_EmptyNativeCallFromLua(benchmark::State& state) {
    g_callAnchorNs = RunScriptLoop(state, "callAll");
    state.counters["ns_per_call"] = g_callAnchorNs;
}
BENCHMARK(BM_Anchor_EmptyNativeCallFromLua);

void BM_CheckDataFromLua(benchmark::State& state) {
    const double ns = RunScriptLoop(state, "lookAll");
    state.counters["ns_per_call"] = ns;
    if (g_callAnchorNs > 0) state.counters["vs_anchor"] = ns / g_callAnchorNs;
}
BENCHMARK(BM_CheckDataFromLua);

const std::string& BmpFile() {
    static const std::string path = [] {
        Folder().write("sprite.bmp", testimages::bmpBytes([](int x, int y) {
                           return testimages::Rgba{x, y, 7, 0};
                       }));
        return Folder().file("sprite.bmp");
    }();
    return path;
}

// The anchor: one fread of the whole file, then the byte swap into top-down RGBA.
std::unique_ptr<unsigned char[]> FreadAndSwap(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (read < 54 + 196 * 196 * 4) return nullptr;
    std::unique_ptr<unsigned char[]> rgba(new unsigned char[196 * 196 * 4 + 1]);
    for (int row = 0; row < 196; ++row) {
        const unsigned char* s = bytes.data() + 54 + row * 784;
        unsigned char* d = rgba.get() + (195 - row) * 784;
        for (int column = 0; column < 196; ++column, s += 4, d += 4) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = 255;
        }
    }
    return rgba;
}

void BM_Anchor_FreadAndSwap(benchmark::State& state) {
    const std::string& path = BmpFile();
    g_readAnchorNs = TimedLoop(state, [&] { benchmark::DoNotOptimize(FreadAndSwap(path)); });
    state.counters["us_per_file"] = g_readAnchorNs / 1000;
}
BENCHMARK(BM_Anchor_FreadAndSwap);

void BM_LoadBmpAsRgba(benchmark::State& state) {
    const std::string& path = BmpFile();
    if (!BmpLoader::loadBmpAsRgba(path)) {
        state.SkipWithError("the file does not load");
        return;
    }
    const double ns = TimedLoop(state, [&] { benchmark::DoNotOptimize(BmpLoader::loadBmpAsRgba(path)); });
    state.counters["us_per_file"] = ns / 1000;
    if (g_readAnchorNs > 0) state.counters["vs_anchor"] = ns / g_readAnchorNs;
}
BENCHMARK(BM_LoadBmpAsRgba);

} // namespace
