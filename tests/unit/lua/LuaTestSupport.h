#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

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

    // Runs code and gives the error message, or "" when it ran.
    std::string run(const std::string& code) {
        const int top = lua_gettop(L);
        std::string message;
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
            message = lua_tostring(L, -1);
        lua_settop(L, top);
        return message;
    }

    // The error text of running code, without the position that Lua puts before errors raised by
    // functions called from a chunk ("[string \"...\"]:1: "); "" when it ran.
    std::string errorText(const std::string& code) {
        std::string message = run(code);
        const std::string prefix = "[string \"";
        if (message.compare(0, prefix.size(), prefix) == 0) {
            const size_t end = message.find("\"]:");
            const size_t colon = end == std::string::npos ? end : message.find(": ", end + 3);
            if (colon != std::string::npos) message.erase(0, colon + 2);
        }
        return message;
    }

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
