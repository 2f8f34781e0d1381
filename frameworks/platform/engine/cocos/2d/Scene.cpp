/*
 * Builds autoreleased scenes that take the Director's window design size as their content size
 * when created.
 */
#include "2d/Scene.h"

#include "base/Director.h"

namespace cocos2d {

Scene* Scene::create() {
    auto* scene = new Scene;
    scene->init();
    scene->autorelease();
    return scene;
}

bool Scene::init() {
    // Without a view, the window size is zero.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

} // namespace cocos2d
