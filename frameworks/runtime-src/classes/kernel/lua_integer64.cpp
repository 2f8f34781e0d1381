/*
 * Binds a boxed 64-bit integer to Lua as cc.Integer64, keeping values as int64_t in native objects
 * rather than as Lua numbers. Each metamethod builds a new object from operands read by
 * operatorOperand. The methods setvalue, add and sub change self in place and read their operand
 * through methodOperand. Division or modulo by zero and negative powers raise Lua errors, while
 * other bad calls just return nothing. pushInteger64 and luaToInteger64 let other bindings, such
 * as the buffer's pushscore, move values across.
 */
#include "lua_integer64.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <cstdio>
#include <string>

#include "Integer64.h"
#include "LuaBindingSupport.h"
#include "LuaClassRegistration.h"
#include "LuaEngine.h"

using cocos2d::Integer64;

namespace {

const char* const kType = "cc.Integer64";

// Null for any value at index lo that is not a live Integer64.
Integer64* toObject(lua_State* L, int lo) {
    return luaBindingSelf<Integer64>(L, kType, lo);
}

// Operator operands: an object gives its value, a number its truncation, anything else 0.
int64_t operatorOperand(lua_State* L, int lo) {
    // Numbers are checked first, so a numeric string such as "5" is no number here and gives 0,
    // unlike in methodOperand.
    if (lua_type(L, lo) == LUA_TNUMBER) return Integer64::FromNumber(lua_tonumber(L, lo));
    Integer64* object = toObject(L, lo);
    return object ? object->getValue() : 0;
}

// Method operands: an object gives its value, anything else is read as a number (numeric text too).
int64_t methodOperand(lua_State* L, int lo) {
    if (Integer64* object = toObject(L, lo)) return object->getValue();
    return Integer64::FromNumber(lua_tonumber(L, lo));
}

int l_new(lua_State* L) {
    int argc = lua_gettop(L);
    // Integer64.new() gives 0 and Integer64.new(n) truncates n; Integer64:new(5) passes the class
    // table too, so its two arguments give nothing.
    if (argc == 0) return pushInteger64(L, 0);
    if (argc == 1) return pushInteger64(L, Integer64::FromNumber(lua_tonumber(L, 1)));
    return 0;
}

int l_add(lua_State* L) {
    // Both operands come from the stack, so 3 + x and x + 3 both work, each giving a new object.
    return pushInteger64(L, Integer64::Add(operatorOperand(L, 1), operatorOperand(L, 2)));
}
int l_sub(lua_State* L) {
    return pushInteger64(L, Integer64::Sub(operatorOperand(L, 1), operatorOperand(L, 2)));
}
int l_mul(lua_State* L) {
    return pushInteger64(L, Integer64::Mul(operatorOperand(L, 1), operatorOperand(L, 2)));
}
int l_unm(lua_State* L) {
    return pushInteger64(L, Integer64::Neg(operatorOperand(L, 1)));
}

int l_div(lua_State* L) {
    int64_t result = 0;
    // Since operands go through operatorOperand, dividing by nil or by a string also counts as a
    // zero divisor.
    if (!Integer64::Div(operatorOperand(L, 1), operatorOperand(L, 2), &result))
        return luaL_error(L, "div by zero");
    return pushInteger64(L, result);
}

int l_mod(lua_State* L) {
    int64_t result = 0;
    if (!Integer64::Mod(operatorOperand(L, 1), operatorOperand(L, 2), &result))
        return luaL_error(L, "mod by zero");
    return pushInteger64(L, result);
}

int l_pow(lua_State* L) {
    int64_t exponent = operatorOperand(L, 2);
    // Negative exponents are refused before Power runs; the message shows only the low 32 bits of
    // the exponent.
    if (exponent < 0)
        return luaL_error(L, "pow by nagtive number %d", static_cast<int>(static_cast<int32_t>(exponent)));
    return pushInteger64(L, Integer64::Power(operatorOperand(L, 1), exponent));
}

int l_eq(lua_State* L) {
    lua_pushboolean(L, operatorOperand(L, 1) == operatorOperand(L, 2));
    return 1;
}

int l_lt(lua_State* L) {
    lua_pushboolean(L, operatorOperand(L, 1) < operatorOperand(L, 2));
    return 1;
}

int l_le(lua_State* L) {
    lua_pushboolean(L, operatorOperand(L, 1) <= operatorOperand(L, 2));
    return 1;
}

int l_tostring(lua_State* L) {
    // Only the one-argument form prints; PRId64 writes at most 20 characters for the smallest
    // value, which text[32] holds.
    if (lua_gettop(L) != 1) return 0;
    Integer64* self = toObject(L, 1);
    if (!self) return 0;
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, self->getValue());
    lua_pushstring(L, text);
    return 1;
}

int l_getstring(lua_State* L) {
    // Without a second argument the base is 10; base 0 passes the check and reaches ToText like
    // the others.
    int base = lua_gettop(L) >= 2 ? static_cast<int>(lua_tointeger(L, 2)) : 10;
    if (base != 0 && base != 2 && base != 8 && base != 10 && base != 16)
        return luaL_error(L, "Unsupport base %d", base);
    // Self may also be a plain number here, e.g. Integer64.getstring(255, 16), since
    // operatorOperand truncates numbers.
    const int64_t value = operatorOperand(L, 1);
    // Base 2 of a 64-bit value with its sign is at most 65 characters; a plain area leaves the scope.
    char text[72] = {};
    size_t length = 0;
    LuaNativeFault fault;
    LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::string digits;
            Integer64::ToText(value, base, &digits);
            // The copy is capped at the area's size; no terminator is needed because
            // lua_pushlstring takes the length.
            length = std::min(digits.size(), sizeof text);
            std::memcpy(text, digits.data(), length);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, "getstring", fault);
    lua_pushlstring(L, text, length);
    return 1;
}

// setvalue, add and sub: exactly self and v, with self an object.
Integer64* methodSelf(lua_State* L) {
    // Any count other than two, or a self that is not an object, turns these methods into no-ops.
    return lua_gettop(L) == 2 ? toObject(L, 1) : nullptr;
}

int l_setvalue(lua_State* L) {
    if (Integer64* self = methodSelf(L)) self->setValue(methodOperand(L, 2));
    return 0;
}

int l_getvalue(lua_State* L) {
    Integer64* self = lua_gettop(L) == 1 ? toObject(L, 1) : nullptr;
    // A missing self or a wrong count gives 0 rather than nothing.
    lua_pushnumber(L, self ? static_cast<lua_Number>(self->getValue()) : 0);
    return 1;
}

int l_addInPlace(lua_State* L) {
    if (Integer64* self = methodSelf(L))
        self->setValue(Integer64::Add(self->getValue(), methodOperand(L, 2)));
    return 0;
}

int l_subInPlace(lua_State* L) {
    if (Integer64* self = methodSelf(L))
        self->setValue(Integer64::Sub(self->getValue(), methodOperand(L, 2)));
    return 0;
}

// One body serves more, less, moreex and lessex; the template argument fixes the comparison, with
// self as the left operand.
template <bool (*Compare)(int64_t, int64_t)> int l_compare(lua_State* L) {
    Integer64* self = methodSelf(L);
    if (!self) return 0;
    lua_pushboolean(L, Compare(self->getValue(), methodOperand(L, 2)));
    return 1;
}

bool more(int64_t a, int64_t b) {
    return a > b;
}
bool less(int64_t a, int64_t b) {
    return a < b;
}
bool moreOrEqual(int64_t a, int64_t b) {
    return a >= b;
}
bool lessOrEqual(int64_t a, int64_t b) {
    return a <= b;
}

const luaL_Reg kMethods[] = {
    {"new", l_new},
    {"__add", l_add},
    {"__sub", l_sub},
    {"__mul", l_mul},
    {"__div", l_div},
    {"__mod", l_mod},
    {"__unm", l_unm},
    {"__pow", l_pow},
    {"__eq", l_eq},
    {"__lt", l_lt},
    {"__le", l_le},
    {"__tostring", l_tostring},
    {"getstring", l_getstring},
    {"setvalue", l_setvalue},
    {"getvalue", l_getvalue},
    {"add", l_addInPlace},
    {"sub", l_subInPlace},
    {"more", l_compare<more>},
    {"less", l_compare<less>},
    {"moreex", l_compare<moreOrEqual>},
    {"lessex", l_compare<lessOrEqual>},
    {nullptr, nullptr},
};

} // namespace

void registerInteger64Class(lua_State* L) {
    cocos2d::ScriptEngineManager::getInstance()->setScriptEngine(cocos2d::LuaEngine::getInstance());
    // This class registers with base cc.Node, unlike CCmd_Data, which uses cc.Ref.
    registerLuaClass<Integer64>(L, "Integer64", kType, "cc.Node", kMethods);
}

int pushInteger64(lua_State* L, int64_t value) {
    if (!L) return 0;
    object_to_luaval<Integer64>(L, kType, Integer64::create(value));
    return 1;
}

bool luaToInteger64(lua_State* L, int lo, int64_t* value) {
    Integer64* object = toObject(L, lo);
    if (!object) return false;
    *value = object->getValue();
    return true;
}
