#include "lua_script_key.h"

#include <cstring>
#include <string>

#include "LuaEngine.h"
#include "ScriptKey.h"
#include "platform/FileUtils.h"

void handOverScriptKey() {
    const std::string material = readScriptKeyMaterial();
    const std::string key = deriveScriptKey(material);
    // Both lengths end at the first zero byte: a material with one inside signs only its start.
    const int keyLength = static_cast<int>(std::strlen(key.c_str()));
    const int signLength = static_cast<int>(std::strlen(material.c_str()));
    cocos2d::LuaEngine::getInstance()->getLuaStack()->setXXTEAKeyAndSign(key.c_str(), keyLength,
                                                                         material.c_str(), signLength);
    cocos2d::FileUtils::getInstance()->setXXTEAKeyAndSign(key.c_str(), keyLength, material.c_str(),
                                                          signLength);
}
