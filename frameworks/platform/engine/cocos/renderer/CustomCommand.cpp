/*
 * Runs the stored callback at render time; an empty func draws nothing.
 */
#include "renderer/CustomCommand.h"

namespace cocos2d {

void CustomCommand::init(float globalZOrder) {
    _globalOrder = globalZOrder;
}

void CustomCommand::execute(Renderer*) {
    if (func) {
        func();
    }
}

} // namespace cocos2d
