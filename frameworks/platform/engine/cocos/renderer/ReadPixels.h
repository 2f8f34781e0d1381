#pragma once

#include <cstdint>

namespace cocos2d {

// The engine's glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out) with a pack
// alignment of 1: reads a rectangle of the Director's current render target (the frame just drawn,
// or a RenderTexture between begin and end while the queue runs) into out, width x height x 4 bytes,
// rows from the bottom up. x and y are pixels from the target's bottom-left corner; pixels outside the
// target read as 0. False (and out untouched) when there is no target or the size is not positive.
bool readPixels(int x, int y, int width, int height, uint8_t* out);

} // namespace cocos2d
