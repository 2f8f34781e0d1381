#pragma once

#include <vector>

namespace cocos2d {

class Ref;

// Objects given up with autorelease(); the Director drains the pool at the end of every frame.
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();
    void addObject(Ref* object);
    void clear();
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> _objects;
    std::vector<Ref*> _spare; // empty; kept for its capacity
};

} // namespace cocos2d
