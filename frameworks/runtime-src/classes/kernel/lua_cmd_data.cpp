/*
 * Exposes a native command buffer to Lua as the class cc.CCmd_Data. create makes a buffer and
 * setcmdinfo tags it with a main and a sub command. The push methods append fixed-size values or
 * text at its end, and the read methods take values from the position that resetread sets back to
 * 0. Every method resolves self first, and a missing or foreign self makes it return nothing
 * rather than raise. Numbers from Lua pass through Integer64::FromNumber and are then narrowed by
 * a cast to the field's width, so pushbyte(300) writes 44.
 */
#include "lua_cmd_data.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "CCmd_Data.h"
#include "Integer64.h"
#include "LuaBindingSupport.h"
#include "LuaClassRegistration.h"
#include "LuaEngine.h"
#include "lua_integer64.h"

using cocos2d::CCmd_Data;

namespace {

// Type name under which buffers are pushed and against which self is checked; it must match the
// name given to registerLuaClass at the end.
const char* const kType = "cc.CCmd_Data";

// Self is the buffer when the first argument is one; anything else (nil, a number, another class,
// an object that is gone) counts as no object.
CCmd_Data* self(lua_State* L) {
    return luaBindingSelf<CCmd_Data>(L, kType);
}

// Arguments after self.
int argsAfterSelf(lua_State* L) {
    // lua_gettop counts self too, so buf:pushword(5) has a stack of 2 and gives 1.
    return lua_gettop(L) - 1;
}

// The 64-bit result is narrowed by each caller to its own field width with a cast.
int64_t toInteger(lua_State* L, int lo) {
    return cocos2d::Integer64::FromNumber(lua_tonumber(L, lo));
}

int l_create(lua_State* L) {
    // Only a call with exactly two stack values, such as CCmd_Data:create(64), takes a size; any
    // other count creates with size 0. The cast keeps 16 bits, so 70000 becomes 4464.
    uint16_t size = lua_gettop(L) == 2 ? static_cast<uint16_t>(toInteger(L, 2)) : 0;
    object_to_luaval<CCmd_Data>(L, kType, CCmd_Data::create(size));
    return 1;
}

int l_setcmdinfo(lua_State* L) {
    CCmd_Data* data = self(L);
    // Both command values are required; with any other count the call silently does nothing.
    if (data && argsAfterSelf(L) == 2)
        data->setCmdInfo(static_cast<uint16_t>(toInteger(L, 2)), static_cast<uint16_t>(toInteger(L, 3)));
    return 0;
}

// Shared body of the four getters: a missing self gives nothing, otherwise the field chosen by the
// lambda is pushed as a Lua number.
template <typename Get> int pushNumberOf(lua_State* L, Get get) {
    CCmd_Data* data = self(L);
    if (!data) return 0;
    lua_pushnumber(L, get(data));
    return 1;
}

int l_getmain(lua_State* L) {
    return pushNumberOf(L, [](CCmd_Data* d) { return d->m_wMainCmd; });
}
int l_getsub(lua_State* L) {
    return pushNumberOf(L, [](CCmd_Data* d) { return d->m_wSubCmd; });
}
int l_getlen(lua_State* L) {
    return pushNumberOf(L, [](CCmd_Data* d) { return d->getLength(); });
}
int l_getcurlen(lua_State* L) {
    // getcurlen reports m_wPosition, the field resetread clears, while getlen reports getLength().
    return pushNumberOf(L, [](CCmd_Data* d) { return d->m_wPosition; });
}

int l_resetread(lua_State* L) {
    CCmd_Data* data = self(L);
    if (!data) return 0;
    data->m_wPosition = 0;
    // Returns self so calls can chain, e.g. buf:resetread():readint().
    lua_pushvalue(L, 1);
    return 1;
}

// The writes from pushbool to pushscore: exactly one value after self.
template <typename T> int appendValue(lua_State* L, T value) {
    CCmd_Data* data = self(L);
    // The value's own bytes go to append, so T alone fixes the width: 2 bytes for pushword, 8 for
    // pushscore.
    if (data && argsAfterSelf(L) == 1) data->append(&value, sizeof value);
    return 0;
}

int l_pushbool(lua_State* L) {
    // Any truthy Lua value is written as byte 1, nil or false as 0.
    return appendValue<uint8_t>(L, lua_toboolean(L, 2) ? 1 : 0);
}
int l_pushbyte(lua_State* L) {
    return appendValue(L, static_cast<uint8_t>(toInteger(L, 2)));
}
int l_pushword(lua_State* L) {
    return appendValue(L, static_cast<uint16_t>(toInteger(L, 2)));
}
int l_pushint(lua_State* L) {
    return appendValue(L, static_cast<int32_t>(toInteger(L, 2)));
}
int l_pushdword(lua_State* L) {
    return appendValue(L, static_cast<uint32_t>(toInteger(L, 2)));
}
int l_pushfloat(lua_State* L) {
    // Converted straight from the Lua number to float rather than through toInteger, so fractions
    // are kept.
    return appendValue(L, static_cast<float>(lua_tonumber(L, 2)));
}

int l_pushdouble(lua_State* L) {
    CCmd_Data* data = self(L);
    if (!data || argsAfterSelf(L) != 1) return 0;
    double value = lua_tonumber(L, 2);
    data->append(&value, sizeof value);
    // Unlike the other writes, pushdouble hands its argument back to Lua.
    lua_pushvalue(L, 2);
    return 1;
}

int l_pushscore(lua_State* L) {
    int64_t value = 0;
    // An Integer64 object gives its exact 64-bit value; anything else falls back to the numeric
    // conversion.
    if (!luaToInteger64(L, 2, &value)) value = toInteger(L, 2);
    return appendValue(L, value);
}

int l_pushstring(lua_State* L) {
    CCmd_Data* data = self(L);
    // Needs the text and a third value, which reaches pushString as 16 bits; a nil text goes
    // through as a null pointer with length 0.
    if (!data || argsAfterSelf(L) != 2) return 0;
    size_t length = 0;
    const char* text = lua_type(L, 2) == LUA_TNIL ? nullptr : lua_tolstring(L, 2, &length);
    data->pushString(text, length, static_cast<uint16_t>(toInteger(L, 3)));
    return 0;
}

template <typename T> bool readValue(lua_State* L, T* value) {
    CCmd_Data* data = self(L);
    // False both for a missing self and when read reports failure; the read methods then push
    // nothing.
    return data && data->read(value, sizeof *value);
}

int l_readbool(lua_State* L) {
    uint8_t value = 0;
    if (!readValue(L, &value)) return 0;
    lua_pushboolean(L, value != 0);
    return 1;
}

template <typename T> int readNumber(lua_State* L) {
    T value = 0;
    if (!readValue(L, &value)) return 0;
    // Every width is widened to a Lua number; T alone picks width and sign, so readshort and
    // readword read the same two bytes differently.
    lua_pushnumber(L, static_cast<lua_Number>(value));
    return 1;
}

int l_readscore(lua_State* L) {
    CCmd_Data* data = self(L);
    // Fills an existing Integer64 passed as the second argument; without one, read is never
    // called.
    auto* target = data ? luaBindingSelf<cocos2d::Integer64>(L, "cc.Integer64", 2) : nullptr;
    int64_t value = 0;
    if (!target || !data->read(&value, sizeof value)) return 0;
    target->setValue(value);
    // Returns the same Integer64 it filled.
    lua_pushvalue(L, 2);
    return 1;
}

int l_readstring(lua_State* L) {
    CCmd_Data* data = self(L);
    int args = argsAfterSelf(L);
    // readstring() reads the rest and readstring(n) passes n as 16 bits; more arguments give
    // nothing.
    if (!data || (args != 0 && args != 1)) return 0;
    const auto units = args == 1 ? static_cast<uint16_t>(toInteger(L, 2)) : uint16_t(0);
    // The text is at most 1023 bytes, so a plain area carries it out of the native scope.
    char text[CCmd_Data::kReadStringArea] = {};
    size_t length = 0;
    bool ok = false;
    LuaNativeFault fault;
    LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::string read;
            ok = args == 1 ? data->readString(units, &read) : data->readRestString(&read);
            // Longer text is cut to 1023 bytes, leaving the zero-initialized last byte in place.
            length = std::min(read.size(), sizeof text - 1);
            std::memcpy(text, read.data(), length);
            return true;
        },
        fault);
    // A failure reported by the runner becomes a Lua error; a plain false from the read only
    // returns nothing.
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, "readstring", fault);
    if (!ok) return 0;
    lua_pushlstring(L, text, length);
    return 1;
}

int l_pushByteData(lua_State* L) {
    CCmd_Data* data = self(L);
    if (!data) return 0;
    int args = argsAfterSelf(L);
    if (args != 1 && args != 2)
        return luaL_error(L, LUA_BINDING_ERR_ARG_COUNT, "CCmd_Data:PushByteData", args, 2);
    // The data must be a real string, so a number is refused even though lua_tolstring could
    // convert it, and a count must be a number.
    if (lua_type(L, 2) != LUA_TSTRING || (args == 2 && lua_type(L, 3) != LUA_TNUMBER))
        return luaL_error(L, LUA_BINDING_ERR_INVALID_ARGS, "lua_cmd_data_CCmd_Data_PushByteData");
    size_t length = 0;
    const char* bytes = lua_tolstring(L, 2, &length);
    size_t count = length;
    // A count beyond the string appends only the string's own bytes.
    if (args == 2) count = std::min<size_t>(static_cast<uint16_t>(toInteger(L, 3)), length);
    // More than a buffer can ever hold is refused like any append that does not fit.
    uint16_t position = count > CCmd_Data::kMaxCapacity ? data->m_wPosition
                                                        : data->append(bytes, static_cast<uint16_t>(count));
    // Pushes the position append returns, or the unchanged m_wPosition when the request was
    // refused.
    lua_pushnumber(L, position);
    return 1;
}

int l_getByteData(lua_State* L) {
    CCmd_Data* data = self(L);
    if (!data) return 0;
    int args = argsAfterSelf(L);
    if (args != 0) return luaL_error(L, LUA_BINDING_ERR_ARG_COUNT, "CCmd_Data:getByteData", args, 0);
    // Copies getLength() bytes by length, so embedded zero bytes survive in the Lua string.
    lua_pushlstring(L, reinterpret_cast<const char*>(data->m_pBuffer), data->getLength());
    return 1;
}

// pushshort shares the unsigned 16-bit write of pushword; only on reading do readshort and
// readword differ in sign.
const luaL_Reg kMethods[] = {
    {"create", l_create},
    {"setcmdinfo", l_setcmdinfo},
    {"getmain", l_getmain},
    {"getsub", l_getsub},
    {"getlen", l_getlen},
    {"getcurlen", l_getcurlen},
    {"pushbool", l_pushbool},
    {"pushbyte", l_pushbyte},
    {"pushword", l_pushword},
    {"pushshort", l_pushword},
    {"pushint", l_pushint},
    {"pushdword", l_pushdword},
    {"pushfloat", l_pushfloat},
    {"pushdouble", l_pushdouble},
    {"pushscore", l_pushscore},
    {"pushstring", l_pushstring},
    {"resetread", l_resetread},
    {"readbool", l_readbool},
    {"readbyte", readNumber<uint8_t>},
    {"readword", readNumber<uint16_t>},
    {"readshort", readNumber<int16_t>},
    {"readint", readNumber<int32_t>},
    {"readdword", readNumber<uint32_t>},
    {"readfloat", readNumber<float>},
    {"readdouble", readNumber<double>},
    {"readscore", l_readscore},
    {"readstring", l_readstring},
    {"pushByteData", l_pushByteData},
    {"getByteData", l_getByteData},
    {nullptr, nullptr},
};

} // namespace

void registerCCmdDataClass(lua_State* L) {
    cocos2d::ScriptEngineManager::getInstance()->setScriptEngine(cocos2d::LuaEngine::getInstance());
    // Its Lua base is its class's base: as "cc.Node" a buffer would pass as self or argument of
    // every node method, which would then treat its bytes as a node.
    registerLuaClass<CCmd_Data>(L, "CCmd_Data", kType, "cc.Ref", kMethods);
}
