// The fish path engine's hot paths, each beside its anchor in the same run:
// - SetNodePos for 2,000 fish over 1,000 paths, against copying the same points from a flat array into
//   the same nodes (the counter "vs_anchor" is the ratio; "allocations_per_frame" must stay 0);
// - the same placement driven from a Lua loop through the "game" binding, against the same loop calling
//   an empty native function with the same eleven arguments;
// - loading 1,000 path files of 500 points, directly and on a worker, against one fread of each file.

#include <benchmark/benchmark.h>

#include "BenchLua.h"
#include "BenchTiming.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include "2d/Node.h"
#include "LuaEngine.h"
#include "NewPathManager.h"
#include "TestDir.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "lua_game_fishgame2d_auto.hpp"
#include "lua_module_register.h"

using game::fishgame2d::NewPathManager;
using game::fishgame2d::PathPoint;

namespace {

// Counts calls to the replaced operator new from any thread. BM_SetNodePos reads it before and
// after one untimed frame to fill "allocations_per_frame".
std::atomic<long> g_allocations{0};

} // namespace

// Counts every allocation, so that the placement benchmark can show that it makes none.
__attribute__((noinline)) void* operator new(std::size_t size) {
    ++g_allocations;
    // A zero-byte request is raised to one byte, so each call gets a distinct pointer that can be
    // freed.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    // Failure throws, as the standard requires of a replaced operator new; this version never
    // returns null.
    throw std::bad_alloc();
}
// All out of line: inlined, the compiler would pair malloc and free across them and warn.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
// The sized form must be replaced as well, so that every delete frees what this operator new got
// from malloc.
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Each load pass moves kPaths × kPoints × 12 = 1,000 × 500 × 12 = 6,000,000 bytes, the figure
// MegabytesPerSecond uses.
constexpr int kPaths = 1000;
constexpr int kPoints = 500;
// Fish f follows path f % kPaths, so each of the 1,000 paths carries two fish.
constexpr int kFish = 2000;

class FishNode : public cocos2d::Node {};

// The folder of the path files, removed at exit.
const TestDir& PathFolder() {
    // This is a function-local static, built on first use and destroyed at exit.
    static const TestDir folder;
    return folder;
}

// 1,000 point-list files of 500 points, made once per run.
const std::vector<std::string>& PathFiles() {
    // The lambda runs once, on the first call; later calls return the same names without rewriting
    // files.
    static const std::vector<std::string> files = [] {
        std::vector<PathPoint> points(kPoints);
        // Point i is {i, 2i, i % 360}; for example, point 400 is {400, 800, 40}.
        for (int i = 0; i < kPoints; ++i) points[static_cast<std::size_t>(i)] = {float(i), float(2 * i), float(i % 360)};
        std::vector<std::string> names;
        for (int id = 0; id < kPaths; ++id) {
            // The files are named "0.bin" to "999.bin" in the shared folder; the index in this
            // vector is the path id.
            names.push_back(PathFolder().file(std::to_string(id) + ".bin"));
            std::ofstream out(names.back(), std::ios::binary);
            // Each point is written as 12 raw bytes, so each file holds 500 × 12 = 6,000 bytes.
            out.write(reinterpret_cast<const char*>(points.data()), static_cast<std::streamsize>(points.size() * 12));
        }
        return names;
    }();
    return files;
}

// 2,000 fish nodes, released at exit.
struct School {
    School() {
        for (int i = 0; i < kFish; ++i) nodes.push_back(new FishNode());
    }
    ~School() {
        // Each node is released once, at static destruction.
        for (FishNode* node : nodes) node->release();
    }
    std::vector<FishNode*> nodes;
};

std::vector<FishNode*>& Fish() {
    // The 2,000 nodes are created on the first call and shared by every placement benchmark.
    static School school;
    return school.nodes;
}

NewPathManager* LoadedManager() {
    NewPathManager* manager = NewPathManager::GetInstance();
    manager->SetScreen(1280, 720);
    // The 1,000 files are loaded only when this duration query on the last path returns 20000.
    // Otherwise the paths already held by the singleton are reused, so repeated calls do not
    // reload them.
    if (manager->GetFishPathDuration(2, 0, kPaths - 1) == 20000) manager->LoadMutiPhasePathFiles(PathFiles(), nullptr, nullptr);
    return manager;
}

// Each anchor benchmark stores its figure here, and the benchmark registered after it divides by
// that figure. If the anchor did not run, the value stays 0 and "vs_anchor" is left out.
double g_placeAnchorNs = 0;
double g_luaAnchorNs = 0;
double g_readAnchorMBs = 0;

// ---- placement ----

void BM_PlaceAnchor_FlatArray(benchmark::State& state) {
    // The flat array holds 500,000 points: path p, frame n sits at p × 500 + n.
    std::vector<PathPoint> flat(static_cast<std::size_t>(kPaths) * kPoints);
    for (std::size_t i = 0; i < flat.size(); ++i) flat[i] = {float(i % kPoints), 1, 2};
    auto& fish = Fish();
    double now = 0;
    g_placeAnchorNs = TimedLoop(state, [&] {
                          // Here now grows without wrapping. The modulo on the next line keeps the
                          // frame in range instead.
                          now += 16;
                          for (int f = 0; f < kFish; ++f) {
                              // The product now × 0.0625 is now / 16, so each 16-unit step is one
                              // frame. For example, now = 8,000 gives frame 500 % 500 = 0.
                              const int frame = static_cast<int>(now * 0.0625) % kPoints;
                              const PathPoint& p = flat[static_cast<std::size_t>(f % kPaths) * kPoints +
                                                        static_cast<std::size_t>(frame)];
                              fish[static_cast<std::size_t>(f)]->setRotation(-p.angle);
                              fish[static_cast<std::size_t>(f)]->setPosition(p.x + 1, p.y + 1);
                          }
                      }) /
                      kFish;
    // One item is one fish placement.
    state.SetItemsProcessed(state.iterations() * kFish);
    state.counters["ns_per_fish"] = g_placeAnchorNs;
}
BENCHMARK(BM_PlaceAnchor_FlatArray);

void PlaceAll(NewPathManager* manager, double now) {
    auto& fish = Fish();
    for (int f = 0; f < kFish; ++f) {
        // Odd fish pass true for the eighth argument, so both values of that flag are exercised.
        manager->SetNodePos(2, fish[static_cast<std::size_t>(f)], 0, f % kPaths, now, 0, 0, (f & 1) != 0, 0, 1, 1);
    }
}

void BM_SetNodePos(benchmark::State& state) {
    NewPathManager* manager = LoadedManager();
    double now = 0;
    const double perFish = TimedLoop(state, [&] {
                               // Once now reaches (500 − 1) × 16 = 7,984 it wraps to 0, so
                               // placements stay within the 500 points. For example, 7,968 → 7,984
                               // → 0.
                               now = now >= (kPoints - 1) * 16 ? 0 : now + 16;
                               PlaceAll(manager, now);
                           }) /
                           kFish;
    // One more frame of 2,000 placements, counted alone: it must allocate nothing.
    const long allocationsBefore = g_allocations.load();
    // This extra frame runs outside the timed loop, so its allocation count is not mixed with
    // timing.
    PlaceAll(manager, 160);
    state.counters["allocations_per_frame"] = static_cast<double>(g_allocations.load() - allocationsBefore);
    state.SetItemsProcessed(state.iterations() * kFish);
    state.counters["ns_per_fish"] = perFish;
    if (g_placeAnchorNs > 0) state.counters["vs_anchor"] = perFish / g_placeAnchorNs;
}
BENCHMARK(BM_SetNodePos);

// ---- placement from a script ----

lua_State* ScriptState() {
    static lua_State* L = [] {
        // The engine's single Lua state is used, and it is set up once per run.
        lua_State* state = cocos2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        lua_module_register(state);
        // With _G on the stack, the game bindings are registered, then _G is popped to leave the
        // stack as it was.
        lua_getglobal(state, "_G");
        register_all_game_fishgame2d(state);
        lua_pop(state, 1);
        // The anchor's native function takes any arguments and returns no results.
        lua_register(state, "noop", [](lua_State*) { return 0; });
        // In placeAll, mgr:SetNodePos passes mgr as its first argument. callAll passes mgr
        // explicitly, so both C functions receive the same twelve values per fish.
        const char* script = R"(
            local mgr = game.NewPathManager:GetInstance()
            local fish = {}
            for i = 1, 2000 do fish[i] = cc.Node:create(); fish[i]:retain() end
            function placeAll(now)
                for i = 1, 2000 do
                    mgr:SetNodePos(2, fish[i], 0, i % 1000, now, 0, 0, false, 0, 1, 1)
                end
            end
            function callAll(now)
                for i = 1, 2000 do
                    noop(mgr, 2, fish[i], 0, i % 1000, now, 0, 0, false, 0, 1, 1)
                end
            end
        )";
        // A failing script aborts the run rather than timing an empty loop.
        RunBenchScript(state, script);
        return state;
    }();
    return L;
}

double RunScriptLoop(benchmark::State& state, const char* function) {
    lua_State* L = ScriptState();
    double now = 0;
    const double ns = TimedLoop(state, [&] {
        // Both script benchmarks use the same wrap as BM_SetNodePos.
        now = now >= (kPoints - 1) * 16 ? 0 : now + 16;
        lua_getglobal(L, function);
        lua_pushnumber(L, now);
        // Each call passes one argument and expects no results, so the Lua stack stays balanced
        // across iterations.
        lua_call(L, 1, 0);
    });
    state.SetItemsProcessed(state.iterations() * kFish);
    // Each call covers 2,000 fish, so the mean per call is divided down to a per-fish figure.
    return ns / kFish;
}

void BM_ScriptAnchor_EmptyNativeCall(benchmark::State& state) {
    g_luaAnchorNs = RunScriptLoop(state, "callAll");
    state.counters["ns_per_fish"] = g_luaAnchorNs;
}
BENCHMARK(BM_ScriptAnchor_EmptyNativeCall);

void BM_ScriptSetNodePos(benchmark::State& state) {
    // The paths are loaded first; the return value is not needed, because the script fetches the
    // singleton itself.
    LoadedManager();
    const double perFish = RunScriptLoop(state, "placeAll");
    state.counters["ns_per_fish"] = perFish;
    if (g_luaAnchorNs > 0) state.counters["vs_anchor"] = perFish / g_luaAnchorNs;
}
BENCHMARK(BM_ScriptSetNodePos);

// ---- loading ----

double MegabytesPerSecond(benchmark::State& state, double seconds) {
    // For example, 10 iterations count 60,000,000 bytes.
    const double bytes = static_cast<double>(state.iterations()) * kPaths * kPoints * 12;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // The rate is in decimal megabytes per second.
    return bytes / seconds / 1e6;
}

void BM_LoadAnchor_FreadEachFile(benchmark::State& state) {
    const auto& files = PathFiles();
    // The buffer is exactly one file's 6,000 bytes, reused for every read.
    std::vector<unsigned char> buffer(kPoints * 12);
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        for (const std::string& name : files) {
            FILE* f = std::fopen(name.c_str(), "rb");
            benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
            std::fclose(f);
        }
        // Only the open, read and close of the files are timed.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    g_readAnchorMBs = MegabytesPerSecond(state, seconds);
    state.counters["MB_per_s"] = g_readAnchorMBs;
}
BENCHMARK(BM_LoadAnchor_FreadEachFile)->Unit(benchmark::kMillisecond);

void ReportLoad(benchmark::State& state, double seconds) {
    const double rate = MegabytesPerSecond(state, seconds);
    state.counters["MB_per_s"] = rate;
    if (g_readAnchorMBs > 0) state.counters["vs_anchor"] = rate / g_readAnchorMBs;
}

void BM_LoadPathFiles(benchmark::State& state) {
    NewPathManager* manager = NewPathManager::GetInstance();
    const auto& files = PathFiles();
    double seconds = 0;
    for (auto _ : state) {
        // The clear runs before the clock starts, so each timed load starts from no paths.
        manager->clearPathFile();
        const auto begin = std::chrono::steady_clock::now();
        manager->LoadMutiPhasePathFiles(files, nullptr, nullptr);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    ReportLoad(state, seconds);
}
BENCHMARK(BM_LoadPathFiles)->Unit(benchmark::kMillisecond);

void BM_ThreadLoadPathFiles(benchmark::State& state) {
    NewPathManager* manager = NewPathManager::GetInstance();
    cocos2d::Scheduler* scheduler = cocos2d::Director::getInstance()->getScheduler();
    const auto& files = PathFiles();
    double seconds = 0;
    for (auto _ : state) {
        manager->clearPathFile();
        bool done = false;
        const auto begin = std::chrono::steady_clock::now();
        // The completion callback sets done. This thread keeps updating the scheduler until then,
        // and those updates count toward the timed load.
        manager->ThreadLoadMutiPhasePathFiles(files, nullptr, [&done] { done = true; });
        while (!done) {
            scheduler->update(0);
            std::this_thread::yield();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    ReportLoad(state, seconds);
}
BENCHMARK(BM_ThreadLoadPathFiles)->Unit(benchmark::kMillisecond);

} // namespace
