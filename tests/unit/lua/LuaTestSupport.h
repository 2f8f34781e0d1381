#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LuaChunkRun.h"
#include "LuaEngine.h"
#include "TestDir.h"
#include "base/AutoreleasePool.h"
#include "lua_module_register.h"
#include "platform/FileUtils.h"

extern "C" {
#include "lauxlib.h"
}

// Each test gets a new Lua engine (installed as the script engine, engine classes registered) and a
// scripts folder that is FileUtils' only search path.
class LuaEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cocos2d::LuaEngine::destroyInstance();
        engine = cocos2d::LuaEngine::getInstance();
        stack = engine->getLuaStack();
        L = stack->getLuaState();
        lua_module_register(L);
        auto* files = cocos2d::FileUtils::getInstance();
        savedSearchPaths = files->getSearchPaths();
        files->setSearchPaths({dir.path()});
        files->purgeCachedEntries();
    }

    void TearDown() override {
        cocos2d::FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        cocos2d::FileUtils::getInstance()->purgeCachedEntries();
        cocos2d::LuaEngine::destroyInstance();
        cocos2d::AutoreleasePool::getInstance()->clear();
    }

    std::string run(const std::string& code) { return runLuaChunk(L, code); }
    std::string errorText(const std::string& code) { return runLuaChunkErrorText(L, code); }

    // The value of a global as text ("nil" when unset).
    std::string global(const char* name) {
        lua_getglobal(L, name);
        lua_getglobal(L, "tostring");
        lua_insert(L, -2);
        lua_call(L, 1, 1);
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    TestDir dir;
    cocos2d::LuaEngine* engine = nullptr;
    cocos2d::LuaStack* stack = nullptr;
    lua_State* L = nullptr;
    std::vector<std::string> savedSearchPaths;
};
