#pragma once

#include <typeinfo>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include "LuaBasicConversions.h"
#include "tolua++.h"

// Registers native class T in the table on top of the Lua stack: tolua_usertype with typeName
// ("cc.X"), tolua_cclass with tableName ("X"), the base type name ("" for none) and no collector
// (reference counting governs the objects), one tolua_function per entry of methods (ended by a
// null name), and the type maps: T's run-time type name and tableName map to typeName. The base
// type must be registered before.
template <class T>
void registerLuaClass(lua_State* L, const char* tableName, const char* typeName, const char* baseTypeName,
                      const luaL_Reg* methods) {
    tolua_usertype(L, typeName);
    tolua_cclass(L, tableName, typeName, baseTypeName, nullptr);
    tolua_beginmodule(L, tableName);
    for (const luaL_Reg* m = methods; m && m->name; ++m)
        tolua_function(L, m->name, m->func);
    tolua_endmodule(L);
    g_luaType[typeid(T).name()] = typeName;
    g_typeCast[tableName] = typeName;
}
