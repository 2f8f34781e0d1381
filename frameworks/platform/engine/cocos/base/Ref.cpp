#include "base/Ref.h"

#include <cassert>

#include "base/AutoreleasePool.h"
#include "base/ScriptEngineManager.h"

namespace cocos2d {

Ref::Ref() = default;

Ref::~Ref() {
    // An object a script still refers to: the script side forgets it, so its userdata finds nothing.
    if (_luaID != 0) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
            engine->removeScriptObjectByObject(this);
        }
    }
}

void Ref::retain() {
    assert(_referenceCount > 0);
    ++_referenceCount;
}

void Ref::release() {
    assert(_referenceCount > 0);
    if (--_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

} // namespace cocos2d
