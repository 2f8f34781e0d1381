/*
 * Checks the request, then has the renderer's current target copy the rectangle into out.
 */
#include "renderer/ReadPixels.h"

#include "base/Director.h"
#include "renderer/FrameBuffer.h"
#include "renderer/Renderer.h"

namespace cocos2d {

bool readPixels(int x, int y, int width, int height, uint8_t* out) {
    // The top of the renderer's target stack, so a pushed target is read instead of the frame's
    // own.
    const FrameBuffer* target = Director::getInstance()->getRenderer()->getTarget();
    if (!target || !out || width <= 0 || height <= 0) {
        return false;
    }
    target->readPixels(x, y, width, height, out);
    return true;
}

} // namespace cocos2d
