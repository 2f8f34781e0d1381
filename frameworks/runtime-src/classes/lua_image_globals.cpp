#include "lua_image_globals.h"

#include <cstdint>
#include <string>

#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "AppDelegate.h"
#include "BmpLoader.h"
#include "CImageToByte.h"
#include "EmojiText.h"
#include "ImageResizer.h"
#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaEngine.h"
#include "LuaHostArgs.h"
#include "base/Log.h"

namespace {

CImageToByte* imageLookup() {
    AppDelegate* delegate = AppDelegate::getDelegate();
    return delegate ? delegate->getImageToByte() : nullptr;
}

// A coordinate: a number (or numeric text) truncated toward zero, anything else 0; -1, outside every
// image, for a value that no int holds.
int coordinateArg(lua_State* L, int index) {
    const lua_Number value = lua_tonumber(L, index);
    return value > -1 && value < 2147483648.0 ? static_cast<int>(value) : -1;
}

// Pushes make(texture) for the cached texture of the BMP file named by argument 1, as type; nil when
// the argument names no path, the file does not load or make gives null.
template <class T, class Make> int pushFromBmpFile(lua_State* L, const char* type, Make make) {
    AppDelegate* delegate = AppDelegate::getDelegate();
    std::string path;
    T* object = nullptr;
    if (delegate && hostTextArg(L, 1, &path)) {
        LuaNativeFault fault;
        luaBindingRunNative(
            [&] {
                if (cocos2d::Texture2D* texture = delegate->BmpTextureCache.textureFor(path))
                    object = make(texture);
                return true;
            },
            fault);
    }
    object_to_luaval<T>(L, type, object);
    return 1;
}

// The completion of reSizeGivenFile: calls the global function named functionName, when there is
// one, with the saved path and dst (both "" when nothing reached dst). The lookup is raw, so that no
// metamethod of the global table can raise outside a protected call.
void onResizedImageSaved(lua_State* L, const std::string& functionName, const std::string& savedPath,
                         const std::string& dst) {
    lua_pushlstring(L, functionName.data(), functionName.size());
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushlstring(L, savedPath.data(), savedPath.size());
    lua_pushlstring(L, dst.data(), dst.size());
    if (lua_pcall(L, 2, 0, 0) != 0) {
        const char* error = lua_tostring(L, -1);
        cocos2d::log("call lua fun error:%s", error ? error : "(no text)");
        lua_pop(L, 1);
    }
}

} // namespace

// checkData(x, y) -> the four bytes of the pixel, red first
int lua_host_checkData(lua_State* L) {
    if (lua_gettop(L) != 2) return 0;
    const CImageToByte* lookup = imageLookup();
    const uint32_t pixel = lookup ? lookup->getPixel(coordinateArg(L, 1), coordinateArg(L, 2)) : 0;
    lua_pushinteger(L, pixel & 0xFF);
    lua_pushinteger(L, (pixel >> 8) & 0xFF);
    lua_pushinteger(L, (pixel >> 16) & 0xFF);
    lua_pushinteger(L, pixel >> 24);
    return 4;
}

// loadImageByte(path) -> boolean
int lua_host_loadImageByte(lua_State* L) {
    CImageToByte* lookup = imageLookup();
    std::string path;
    bool loaded = false;
    if (lookup && lua_gettop(L) == 1 && hostTextArg(L, 1, &path) && !path.empty()) {
        LuaNativeFault fault;
        luaBindingRunNative(
            [&] {
                loaded = lookup->loadImage(path.c_str());
                return true;
            },
            fault);
    }
    lua_pushboolean(L, loaded);
    return 1;
}

// cleanImageByte()
int lua_host_cleanImageByte(lua_State*) {
    if (CImageToByte* lookup = imageLookup()) lookup->clear();
    return 0;
}

// createSpriteWithBMPFile(path) -> cc.Sprite or nil
int lua_host_createSpriteWithBMPFile(lua_State* L) {
    return pushFromBmpFile<cocos2d::Sprite>(L, "cc.Sprite", [](cocos2d::Texture2D* texture) {
        return cocos2d::Sprite::createWithTexture(texture);
    });
}

// createSpriteFrameWithBMPFile(path) -> cc.SpriteFrame or nil, the texture's whole 196 x 196
int lua_host_createSpriteFrameWithBMPFile(lua_State* L) {
    return pushFromBmpFile<cocos2d::SpriteFrame>(L, "cc.SpriteFrame", [](cocos2d::Texture2D* texture) {
        const float side = static_cast<float>(BmpLoader::kSide);
        return cocos2d::SpriteFrame::createWithTexture(texture, cocos2d::Rect(0, 0, side, side));
    });
}

// reSizeGivenFile(src, dst, functionName, size): later, functionName(savedPath, dst) when dst is given;
// functionName("", "") when the picture could not be made, written or moved there.
int lua_host_reSizeGivenFile(lua_State* L) {
    if (lua_gettop(L) != 4) return 0;
    std::string src, dst, functionName;
    hostTextArg(L, 1, &src);
    hostTextArg(L, 2, &dst);
    hostTextArg(L, 3, &functionName);
    // Truncated toward zero; sizes below 1, and sizes that no int holds, do nothing.
    const lua_Number size = lua_tonumber(L, 4);
    if (!(size >= 1 && size < 2147483648.0)) return 0;
    // The main state: a coroutine that made the call may be gone when the file is written.
    lua_State* state = cocos2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    LuaNativeFault fault;
    luaBindingRunNative(
        [&] {
            ImageResizer::resize(
                src, dst, static_cast<int>(size),
                [state, functionName](const std::string& savedPath, const std::string& moved) {
                    onResizedImageSaved(state, functionName, savedPath, moved);
                });
            return true;
        },
        fault);
    return 0;
}

// containEmoji(text) -> boolean
int lua_host_containEmoji(lua_State* L) {
    std::string text;
    bool found = false;
    if (lua_gettop(L) == 1 && hostTextArg(L, 1, &text)) {
        LuaNativeFault fault;
        luaBindingRunNative(
            [&] {
                found = EmojiText::containEmoji(text);
                return true;
            },
            fault);
    }
    lua_pushboolean(L, found);
    return 1;
}
