#pragma once

#include "2d/Node.h"

namespace cocos2d {

// The root of what the Director draws; its content size is the window's design size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

} // namespace cocos2d
