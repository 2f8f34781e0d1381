/*
 * Builds the script-side "cc" and "ccexp" module tables in the global table and fills them with
 * the engine bindings, then runs a small Lua chunk that defines value constructors on cc. The
 * cipher methods are registered right after the base classes because they attach to the
 * cc.FileUtils table that the base registration creates.
 */
#include "lua_module_register.h"

extern "C" {
#include "lauxlib.h"
}

#include "base/Log.h"
#include "lua_cocos2dx_2d.h"
#include "lua_cocos2dx_audioengine.h"
#include "lua_cocos2dx_base.h"
#include "lua_file_cipher.h"
#include "tolua++.h"

namespace {

// Value constructors that scripts use with the bindings (tables with named fields).
const char kValueHelpers[] = R"lua(
local cc = cc
function cc.p(x, y)
    if type(x) == "table" then return { x = x.x, y = x.y } end
    return { x = x or 0, y = y or 0 }
end
function cc.size(width, height)
    return { width = width or 0, height = height or 0 }
end
function cc.rect(x, y, width, height)
    return { x = x or 0, y = y or 0, width = width or 0, height = height or 0 }
end
function cc.c3b(r, g, b)
    return { r = r or 0, g = g or 0, b = b or 0 }
end
function cc.c4b(r, g, b, a)
    return { r = r or 0, g = g or 0, b = b or 0, a = a or 0 }
end
function cc.c4f(r, g, b, a)
    return { r = r or 0, g = g or 0, b = b or 0, a = a or 0 }
end
)lua";

} // namespace

int lua_module_register(lua_State* L) {
    const int top = lua_gettop(L);
    tolua_open(L);
    // tolua_module and tolua_beginmodule work on the table on top of the stack, so the globals
    // table is pushed first and cc and ccexp become global fields.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    register_all_cocos2dx_base(L);
    register_file_cipher_methods(L);
    register_all_cocos2dx_2d(L);
    tolua_endmodule(L);
    tolua_module(L, "ccexp", 0);
    tolua_beginmodule(L, "ccexp");
    register_all_cocos2dx_audioengine(L);
    tolua_endmodule(L);
    // The helper chunk reads the global cc, so it can only run after the module table exists.
    lua_settop(L, top);

    // The length leaves out the array's terminating NUL. A load or run error is logged, not
    // raised, and the settop below clears the error message from the stack.
    if (luaL_loadbuffer(L, kValueHelpers, sizeof(kValueHelpers) - 1, "=cc value helpers") != 0 ||
        lua_pcall(L, 0, 0, 0) != 0) {
        cocos2d::log("[LUA ERROR] %s", lua_tostring(L, -1));
    }
    lua_settop(L, top);
    return 1;
}
