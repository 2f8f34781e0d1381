#pragma once

namespace cocos2d {

// Reference-counted engine object. Counts are not atomic: only the main thread touches them.
class Ref {
public:
    void retain();
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    // Set by the Lua layer when the object is first pushed to a script; 0 means never pushed.
    unsigned int _luaID = 0;

protected:
    Ref();

public:
    virtual ~Ref();

protected:
    unsigned int _referenceCount = 1;
};

} // namespace cocos2d
