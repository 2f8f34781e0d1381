#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "2d/Node.h"

// The decoded pixels of one image file, kept so that scripts can ask for the colour at a point. The
// application delegate makes the one instance of the run and deletes it; it never joins a scene.
class CImageToByte : public cocos2d::Node {
  public:
    CImageToByte();
    ~CImageToByte() override;

    // Decodes the file (PNG or JPEG, through the engine's image) and keeps its pixels. False when the
    // path is the one already loaded (compared byte for byte) or the file does not decode; the loaded
    // image then stays as it was.
    bool loadImage(const char* path);
    // The pixel at column x from the left and row y from the bottom as a little-endian 32-bit value
    // (red in the low byte, alpha in the high byte); 0 when nothing is loaded or the point lies
    // outside the image.
    uint32_t getPixel(int x, int y) const {
        if (!_pixels || static_cast<unsigned>(x) >= static_cast<unsigned>(_width) ||
            static_cast<unsigned>(y) >= static_cast<unsigned>(_height))
            return 0;
        const unsigned char* p = _pixels.get() + (static_cast<size_t>(_height - y - 1) * _width + x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    // Forgets the image.
    void clear();

  private:
    int _width = 0;
    int _height = 0;
    // Empty exactly when nothing is loaded.
    std::string _path;
    // RGBA, 4 bytes a pixel, rows as the decoder stores them (top first).
    std::unique_ptr<unsigned char[]> _pixels;
};
