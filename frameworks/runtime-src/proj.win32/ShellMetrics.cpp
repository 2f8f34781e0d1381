/*
 * Turns a screen DPI into a scale factor, then gives that scale either to the view size or to the
 * zoom.
 */
#include "ShellMetrics.h"

float screenScaleForDpi(int dpi) {
    if (dpi >= 192) return 2.0f;
    if (dpi >= 144) return 1.5f;
    if (dpi >= 120) return 1.25f;
    return 1.0f;
}

FrameLayout computeFrameLayout(const cocos2d::Size& frameSize, bool retinaDisplay, float screenScale) {
    FrameLayout layout;
    if (retinaDisplay) {
        // For example, a 960x640 frame at scale 1.5 becomes a 1440x960 view at zoom 1.0.
        layout.viewSize = cocos2d::Size(frameSize.width * screenScale, frameSize.height * screenScale);
        layout.zoom = 1.0f;
    } else {
        layout.viewSize = frameSize;
        layout.zoom = screenScale;
    }
    return layout;
}
