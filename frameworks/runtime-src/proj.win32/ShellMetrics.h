#pragma once

#include "base/Geometry.h"

// The window's size and zoom as the shell derives them from the settings and the screen.
struct FrameLayout {
    cocos2d::Size viewSize;
    float zoom = 1.0f;
};

// Screen scale from the horizontal DPI: 192 and up 2.0, 144 to 191 1.5, 120 to 143 1.25, else 1.0.
float screenScaleForDpi(int dpi);

// With a retina display the frame grows by the screen scale at zoom 1.0; otherwise the frame keeps
// its size and the screen scale is the zoom.
FrameLayout computeFrameLayout(const cocos2d::Size& frameSize, bool retinaDisplay, float screenScale);
