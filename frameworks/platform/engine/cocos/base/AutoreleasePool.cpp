#include "base/AutoreleasePool.h"

#include <algorithm>

#include "base/Ref.h"

namespace cocos2d {

AutoreleasePool* AutoreleasePool::getInstance() {
    // Never destroyed: objects still waiting at exit stay reachable rather than half torn down.
    static AutoreleasePool* pool = new AutoreleasePool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    _objects.push_back(object);
}

void AutoreleasePool::clear() {
    // Releasing may destroy objects whose destructors autorelease others: those wait for the next
    // frame, in the spare vector, which takes the objects' place. The drained one becomes the spare:
    // no allocation a drain once the two have grown.
    std::vector<Ref*> releasing;
    releasing.swap(_spare);
    releasing.swap(_objects);
    for (Ref* object : releasing) {
        object->release();
    }
    releasing.clear();
    _spare.swap(releasing);
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

} // namespace cocos2d
