/*
 * Keeps the context attributes shared by all views and the base view's frame, zoom and design
 * sizes. Setting the frame size also resizes the frame buffer, rounded to whole pixels: 100.6 x
 * 50.4 gives 101 x 50.
 */
#include "platform/GLView.h"

#include <cmath>

namespace cocos2d {

namespace {
GLContextAttrs s_contextAttrs;
} // namespace

void GLView::setGLContextAttrs(GLContextAttrs& attrs) {
    s_contextAttrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs() {
    return s_contextAttrs;
}

void GLView::setFrameSize(float width, float height) {
    _frameSize = Size(width, height);
    _frameBuffer.resize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
}

void GLView::setFrameZoomFactor(float zoom) {
    // A zero or negative zoom is ignored.
    if (zoom > 0) {
        _zoom = zoom;
    }
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    (void)policy; // the whole frame shows the design size
    if (width > 0 && height > 0) {
        _designSize = Size(width, height);
    }
}

} // namespace cocos2d
