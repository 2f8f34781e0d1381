#pragma once

#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

extern "C" {
#include "lua.h"
}

#include "base/Color.h"
#include "base/Geometry.h"
#include "base/Ref.h"
#include "tolua_fix.h"

// Run-time type name (typeid(T).name()) -> Lua type name ("cc.X").
extern std::unordered_map<std::string, std::string> g_luaType;
// Class table name ("X") -> Lua type name ("cc.X").
extern std::unordered_map<std::string, std::string> g_typeCast;

// Lua value -> native value. Each returns false (leaving *outValue untouched) when the value at lo
// does not convert; funcName is for the caller's error text only.
// int: a number or a numeric string, truncated toward zero (wrapping outside 32 bits).
bool luaval_to_int32(lua_State* L, int lo, int* outValue, const char* funcName = "");
bool luaval_to_uint32(lua_State* L, int lo, unsigned int* outValue, const char* funcName = "");
// number: a number or a numeric string.
bool luaval_to_number(lua_State* L, int lo, double* outValue, const char* funcName = "");
// boolean: a boolean, or nil or an absent value (false).
bool luaval_to_boolean(lua_State* L, int lo, bool* outValue, const char* funcName = "");
// string: a string, a number (its text) or nil (the empty string).
bool luaval_to_std_string(lua_State* L, int lo, std::string* outValue, const char* funcName = "");
// table of strings: elements 1 to #t in order; elements that are neither strings nor numbers are skipped.
bool luaval_to_std_vector_string(lua_State* L, int lo, std::vector<std::string>* ret,
                                 const char* funcName = "");
// Pushes field name of the table at lo (an absolute or pseudo index) and never raises: a table without a metatable is read raw,
// another through a protected call. False (nothing pushed) when its __index raised.
bool luaval_push_field(lua_State* L, int lo, const char* name);
// Tables with fields x, y / width, height / x, y, width, height / r, g, b(, a); a missing field is 0.
// They never raise: a field whose __index raises makes the conversion fail.
bool luaval_to_vec2(lua_State* L, int lo, cocos2d::Vec2* outValue, const char* funcName = "");
bool luaval_to_size(lua_State* L, int lo, cocos2d::Size* outValue, const char* funcName = "");
bool luaval_to_rect(lua_State* L, int lo, cocos2d::Rect* outValue, const char* funcName = "");
bool luaval_to_color3b(lua_State* L, int lo, cocos2d::Color3B* outValue, const char* funcName = "");
bool luaval_to_color4b(lua_State* L, int lo, cocos2d::Color4B* outValue, const char* funcName = "");
bool luaval_to_color4f(lua_State* L, int lo, cocos2d::Color4F* outValue, const char* funcName = "");

// object: a userdata of the named type or a type derived from it (the object, or null when it is
// gone), or nil (null).
template <class T>
bool luaval_to_object(lua_State* L, int lo, const char* type, T** ret, const char* funcName = "") {
    (void)funcName;
    if (L == nullptr || ret == nullptr) return false;
    if (lo < 0 && lo > LUA_REGISTRYINDEX) lo = lua_gettop(L) + lo + 1; // tolua needs absolute indices
    tolua_Error err;
    if (!tolua_isusertype(L, lo, type, 0, &err)) return false;
    *ret = static_cast<T*>(tolua_tousertype(L, lo, nullptr));
    return true;
}

// Native value -> Lua table ({x=, y=}, {width=, height=}, {x=, y=, width=, height=}).
void vec2_to_luaval(lua_State* L, const cocos2d::Vec2& vec2);
void size_to_luaval(lua_State* L, const cocos2d::Size& size);
void rect_to_luaval(lua_State* L, const cocos2d::Rect& rect);

// The Lua type name of the object's run-time type when registered, else type.
template <class T> const char* getLuaTypeName(T* ret, const char* type) {
    if (ret == nullptr) return type;
    auto it = g_luaType.find(typeid(*ret).name());
    return it != g_luaType.end() ? it->second.c_str() : type;
}

// Pushes an engine object (a Ref) with the Lua type of its run-time type, else type; nil for null.
template <class T> void object_to_luaval(lua_State* L, const char* type, T* ret) {
    if (ret == nullptr) {
        lua_pushnil(L);
        return;
    }
    cocos2d::Ref* ref = ret;
    const unsigned int refid = ref->_luaID != 0 ? ref->_luaID : toluafix_new_object_refid();
    toluafix_pushusertype_ccobject(L, refid, &ref->_luaID, static_cast<void*>(ret),
                                   getLuaTypeName(ret, type));
}
