/*
 * Converts between Lua stack values and engine value types. The integer readers share
 * truncateToWord, so they truncate and wrap the same way. The table readers make the index
 * absolute, then read each field through fieldNumber. fieldNumber uses luaval_push_field, so a
 * raising __index becomes a false result rather than a Lua error. Each *_to_luaval writer pushes
 * one fresh table.
 */
#include "LuaBasicConversions.h"

#include <cmath>
#include <cstdint>

std::unordered_map<std::string, std::string> g_luaType;
std::unordered_map<std::string, std::string> g_typeCast;

namespace {

// t[k] for the table and key at 1 and 2; runs the table's __index, which may raise.
int indexTable(lua_State* L) {
    // luaval_push_field runs this under lua_pcall, so an error from __index unwinds to that call
    // rather than through C++ frames.
    lua_gettable(L, 1);
    return 1;
}

// Truncates toward zero and keeps the low 32 bits, as a C cast through a wide integer would;
// values without an integer part in range (NaN, infinities, beyond 2^63) give 0.
uint32_t truncateToWord(double value) {
    // For example, -1.7 truncates to -1, which wraps to 4294967295 (or -1 as int32), and
    // 4294967297.0 gives 1. The 2^63 bound keeps the int64 cast in range, since converting a
    // larger double is undefined.
    if (!std::isfinite(value)) return 0;
    const double t = std::trunc(value);
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(t)));
}

// Reads field name of the table at lo as a number (0 when absent or not a number); ok becomes false
// when the read raised.
lua_Number fieldNumber(lua_State* L, int lo, const char* name, bool* ok) {
    // ok is only ever set to false, so callers start it at true and chain several reads. A failed
    // read pushes nothing, so the stack stays balanced.
    if (!luaval_push_field(L, lo, name)) {
        *ok = false;
        return 0;
    }
    // lua_isnumber also accepts numeric strings, so a field "12" reads as 12. Any other type reads
    // as 0.
    const lua_Number n = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0;
    lua_pop(L, 1);
    return n;
}

int absIndex(lua_State* L, int lo) {
    // Relative indices shift as values are pushed, so a negative lo is made absolute; with 3
    // values on the stack, -1 becomes 3. Positive and pseudo indices are kept as they are.
    return lo > 0 || lo <= LUA_REGISTRYINDEX ? lo : lua_gettop(L) + lo + 1;
}

uint8_t byteField(lua_State* L, int lo, const char* name, bool* ok) {
    // Values wrap rather than clamp: 255 stays 255, 256 becomes 0, 300 becomes 44 and -1 becomes
    // 255.
    return static_cast<uint8_t>(truncateToWord(fieldNumber(L, lo, name, ok)));
}

} // namespace

bool luaval_push_field(lua_State* L, int lo, const char* name) {
    // lua_getmetatable pushes nothing when there is no metatable, so the raw read needs no pop.
    // Otherwise the metatable it pushed is popped first.
    if (!lua_getmetatable(L, lo)) {
        lua_pushstring(L, name);
        lua_rawget(L, lo);
        return true;
    }
    lua_pop(L, 1);
    lua_pushcfunction(L, indexTable);
    lua_pushvalue(L, lo);
    lua_pushstring(L, name);
    // On failure the error message is the one value left, and popping it restores the stack to how
    // it was on entry.
    if (lua_pcall(L, 2, 1, 0) == 0) return true;
    lua_pop(L, 1);
    return false;
}


bool luaval_to_int32(lua_State* L, int lo, int* outValue, const char* /*funcName*/) {
    if (L == nullptr || outValue == nullptr || !lua_isnumber(L, lo)) return false;
    *outValue = static_cast<int32_t>(truncateToWord(lua_tonumber(L, lo)));
    return true;
}

bool luaval_to_uint32(lua_State* L, int lo, unsigned int* outValue, const char* /*funcName*/) {
    if (L == nullptr || outValue == nullptr || !lua_isnumber(L, lo)) return false;
    *outValue = truncateToWord(lua_tonumber(L, lo));
    return true;
}

bool luaval_to_number(lua_State* L, int lo, double* outValue, const char* /*funcName*/) {
    if (L == nullptr || outValue == nullptr || !lua_isnumber(L, lo)) return false;
    *outValue = lua_tonumber(L, lo);
    return true;
}

bool luaval_to_boolean(lua_State* L, int lo, bool* outValue, const char* /*funcName*/) {
    if (L == nullptr || outValue == nullptr) return false;
    // Numbers and strings are refused rather than judged by truthiness, while nil and none read as
    // false.
    if (!lua_isboolean(L, lo) && !lua_isnoneornil(L, lo)) return false;
    *outValue = lua_toboolean(L, lo) != 0;
    return true;
}

bool luaval_to_std_string(lua_State* L, int lo, std::string* outValue, const char* /*funcName*/) {
    if (L == nullptr || outValue == nullptr) return false;
    if (lua_isnil(L, lo)) {
        outValue->clear();
        return true;
    }
    if (!lua_isstring(L, lo)) return false;
    // Converted on a copy: lua_tolstring turns a number into a string in place.
    lua_pushvalue(L, lo);
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    outValue->assign(s, len);
    lua_pop(L, 1);
    return true;
}

bool luaval_to_std_vector_string(lua_State* L, int lo, std::vector<std::string>* ret,
                                 const char* /*funcName*/) {
    if (L == nullptr || ret == nullptr || !lua_istable(L, lo)) return false;
    // The table is read raw, so __index is never consulted. Strings found are appended to *ret,
    // which is not cleared first.
    lo = absIndex(L, lo);
    const size_t n = lua_objlen(L, lo);
    for (size_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, lo, static_cast<int>(i));
        // lua_isstring is also true for numbers. lua_tolstring then converts the copy pushed by
        // lua_rawgeti, so the table element stays a number.
        if (lua_isstring(L, -1)) {
            size_t len = 0;
            const char* s = lua_tolstring(L, -1, &len);
            ret->emplace_back(s, len);
        }
        lua_pop(L, 1);
    }
    return true;
}

bool luaval_to_vec2(lua_State* L, int lo, cocos2d::Vec2* outValue, const char* /*funcName*/) {
    if (L == nullptr || outValue == nullptr || !lua_istable(L, lo)) return false;
    lo = absIndex(L, lo);
    // Both fields are read even after one fails, and the target keeps whatever values were read.
    // The result tells whether every read succeeded.
    bool ok = true;
    outValue->x = static_cast<float>(fieldNumber(L, lo, "x", &ok));
    outValue->y = static_cast<float>(fieldNumber(L, lo, "y", &ok));
    return ok;
}

bool luaval_to_size(lua_State* L, int lo, cocos2d::Size* outValue, const char* /*funcName*/) {
    if (L == nullptr || outValue == nullptr || !lua_istable(L, lo)) return false;
    lo = absIndex(L, lo);
    bool ok = true;
    outValue->width = static_cast<float>(fieldNumber(L, lo, "width", &ok));
    outValue->height = static_cast<float>(fieldNumber(L, lo, "height", &ok));
    return ok;
}

bool luaval_to_rect(lua_State* L, int lo, cocos2d::Rect* outValue, const char* /*funcName*/) {
    if (L == nullptr || outValue == nullptr || !lua_istable(L, lo)) return false;
    lo = absIndex(L, lo);
    bool ok = true;
    outValue->origin.x = static_cast<float>(fieldNumber(L, lo, "x", &ok));
    outValue->origin.y = static_cast<float>(fieldNumber(L, lo, "y", &ok));
    outValue->size.width = static_cast<float>(fieldNumber(L, lo, "width", &ok));
    outValue->size.height = static_cast<float>(fieldNumber(L, lo, "height", &ok));
    return ok;
}

bool luaval_to_color3b(lua_State* L, int lo, cocos2d::Color3B* outValue, const char* /*funcName*/) {
    if (L == nullptr || outValue == nullptr || !lua_istable(L, lo)) return false;
    lo = absIndex(L, lo);
    bool ok = true;
    *outValue = cocos2d::Color3B(byteField(L, lo, "r", &ok), byteField(L, lo, "g", &ok), byteField(L, lo, "b", &ok));
    return ok;
}

bool luaval_to_color4b(lua_State* L, int lo, cocos2d::Color4B* outValue, const char* /*funcName*/) {
    if (L == nullptr || outValue == nullptr || !lua_istable(L, lo)) return false;
    lo = absIndex(L, lo);
    bool ok = true;
    *outValue = cocos2d::Color4B(byteField(L, lo, "r", &ok), byteField(L, lo, "g", &ok), byteField(L, lo, "b", &ok),
                                 byteField(L, lo, "a", &ok));
    return ok;
}

bool luaval_to_color4f(lua_State* L, int lo, cocos2d::Color4F* outValue, const char* /*funcName*/) {
    if (L == nullptr || outValue == nullptr || !lua_istable(L, lo)) return false;
    lo = absIndex(L, lo);
    bool ok = true;
    *outValue = cocos2d::Color4F(
        static_cast<float>(fieldNumber(L, lo, "r", &ok)), static_cast<float>(fieldNumber(L, lo, "g", &ok)),
        static_cast<float>(fieldNumber(L, lo, "b", &ok)), static_cast<float>(fieldNumber(L, lo, "a", &ok)));
    return ok;
}

void vec2_to_luaval(lua_State* L, const cocos2d::Vec2& vec2) {
    // The new table has no metatable, so lua_setfield stores each field directly. The table stays
    // on the stack for the caller.
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, vec2.x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, vec2.y);
    lua_setfield(L, -2, "y");
}

void size_to_luaval(lua_State* L, const cocos2d::Size& size) {
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, size.width);
    lua_setfield(L, -2, "width");
    lua_pushnumber(L, size.height);
    lua_setfield(L, -2, "height");
}

void rect_to_luaval(lua_State* L, const cocos2d::Rect& rect) {
    lua_createtable(L, 0, 4);
    lua_pushnumber(L, rect.origin.x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, rect.origin.y);
    lua_setfield(L, -2, "y");
    lua_pushnumber(L, rect.size.width);
    lua_setfield(L, -2, "width");
    lua_pushnumber(L, rect.size.height);
    lua_setfield(L, -2, "height");
}
