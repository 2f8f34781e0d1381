#pragma once

#include <cstdint>
#include <vector>

namespace cocos2d {

// An RGBA8888 pixel buffer with straight (not premultiplied) alpha, row 0 at the top. The window's
// frame and every RenderTexture draw into one.
class FrameBuffer {
public:
    FrameBuffer() = default;
    FrameBuffer(int width, int height) { resize(width, height); }
    void resize(int width, int height);
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    // 4 bytes a pixel, r g b a.
    uint8_t* getData() { return _pixels.data(); }
    const uint8_t* getData() const { return _pixels.data(); }
    void clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // Copies a rectangle as glReadPixels does: x, y from the bottom-left corner, rows from the bottom
    // up into out (width x height x 4 bytes, width and height positive). Pixels outside read as 0.
    void readPixels(int x, int y, int width, int height, uint8_t* out) const;

private:
    int _width = 0, _height = 0;
    std::vector<uint8_t> _pixels;
};

} // namespace cocos2d
