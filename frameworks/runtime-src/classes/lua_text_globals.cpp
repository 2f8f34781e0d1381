#include "lua_text_globals.h"

#include <cstring>
#include <optional>
#include <string>

#include "ClipboardText.h"
#include "LuaBindingSupport.h"
#include "MachineId.h"
#include "Md5Digest.h"
#include "TextConversions.h"

namespace {

// The one argument as text up to its first zero byte (a number counts as its text); null when the
// call has another count, the argument is no string or its text is empty.
const char* nonEmptyTextArg(lua_State* L, size_t* length) {
    if (lua_gettop(L) != 1 || !lua_isstring(L, 1)) return nullptr;
    size_t full = 0;
    const char* text = lua_tolstring(L, 1, &full);
    *length = ::strnlen(text, full);
    return *length > 0 ? text : nullptr;
}

} // namespace

// GetMachineID() -> 32 upper-case hexadecimal digits
int lua_text_GetMachineID(lua_State* L) {
    char id[33] = {};
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            char16_t wide[33] = {};
            ComputeMachineId(wide);
            const std::string oem = WideToOemBuffer(wide);
            std::strncpy(id, oem.c_str(), sizeof id - 1);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, "GetMachineID", fault);
    lua_pushstring(L, id);
    return 1;
}

// copyToClipboard(text) -> boolean; a text that does not convert gives false.
int lua_text_copyToClipboard(lua_State* L) {
    size_t length = 0;
    const char* text = nonEmptyTextArg(L, &length);
    if (!text) return 0;
    bool copied = false;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            copied = SetClipboardTextUtf8(std::string(text, length));
            return true;
        },
        fault);
    lua_pushboolean(L, outcome == LuaNativeOutcome::Ok && copied);
    return 1;
}

// getStringFromClipBoard() -> text, or nothing when the clipboard holds none
int lua_text_getStringFromClipBoard(lua_State* L) {
    if (lua_gettop(L) != 0) return 0;
    std::optional<std::string> text;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            text = GetClipboardTextUtf8();
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) {
        text.reset();
        return luaBindingRaise(L, outcome, "getStringFromClipBoard", fault);
    }
    if (!text || text->empty()) return 0;
    lua_pushlstring(L, text->data(), text->size());
    return 1;
}

// md5(text) -> 32 upper-case hexadecimal digits of the text up to its first zero byte
int lua_text_md5(lua_State* L) {
    size_t length = 0;
    const char* text = nonEmptyTextArg(L, &length);
    if (!text) return 0;
    char digest[33] = {};
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            Md5Digest digestOfText; // straight from the Lua string, no copy
            digestOfText.update(reinterpret_cast<const unsigned char*>(text), length);
            digestOfText.finalize();
            std::memcpy(digest, digestOfText.hexDigest().c_str(), 32);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, "md5", fault);
    lua_pushlstring(L, digest, 32);
    return 1;
}
