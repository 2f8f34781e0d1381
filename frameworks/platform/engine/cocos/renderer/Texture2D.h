#pragma once

#include <sys/types.h>

#include "base/Geometry.h"
#include "base/Ref.h"
#include "renderer/FrameBuffer.h"

namespace cocos2d {

class Image;

// A texture kept on the CPU: whatever its source format, the pixels are held as straight-alpha
// RGBA8888, row 0 at the top, ready for sampling. A RenderTexture draws straight into them.
class Texture2D : public Ref {
  public:
    // Source layouts that initWithData understands (8 bits a component unless the name says otherwise).
    enum class PixelFormat {
        AUTO,
        BGRA8888,
        RGBA8888,
        RGB888,
        A8,   // alpha only, white
        I8,   // grey, opaque
        AI88, // grey then alpha
        NONE,
    };

    Texture2D();

    // Copies pixelsWide x pixelsHigh pixels of the given format, rows top first, tightly packed.
    // False (and the texture unchanged) when the size or dataLen does not fit the format.
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                      int pixelsHigh, const Size& contentSize);
    // Copies a decoded image (RGBA or RGB); content size = pixel size.
    bool initWithImage(Image* image);
    // An empty (transparent) texture of the given size, as a render target.
    bool initAsTarget(int pixelsWide, int pixelsHigh, PixelFormat pixelFormat);

    int getPixelsWide() const { return _pixels.getWidth(); }
    int getPixelsHigh() const { return _pixels.getHeight(); }
    const Size& getContentSize() const { return _contentSize; }
    // The format the texture was made from.
    PixelFormat getPixelFormat() const { return _pixelFormat; }
    bool hasAlpha() const;

    FrameBuffer* getFrameBuffer() { return &_pixels; }
    const FrameBuffer& getPixels() const { return _pixels; }

  private:
    FrameBuffer _pixels;
    Size _contentSize;
    PixelFormat _pixelFormat = PixelFormat::NONE;
};

} // namespace cocos2d
