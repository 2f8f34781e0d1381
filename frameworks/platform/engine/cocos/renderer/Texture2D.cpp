/*
 * Builds a texture's CPU pixel store from caller bytes, from a decoded Image, or empty as a render
 * target. Each init path checks its arguments before touching _pixels, so a refused call leaves
 * the texture as it was. initWithData widens each source pixel to four RGBA bytes through toRGBA,
 * or copies RGBA8888 data whole. The stored format is the source format, and hasAlpha reads it
 * later.
 */
#include "renderer/Texture2D.h"

#include <cstring>

#include "platform/Image.h"

namespace cocos2d {

namespace {

// Bytes a pixel of each source format; 0 for those initWithData does not take.
int bytesPerPixel(Texture2D::PixelFormat format) {
    // Both initWithData and initAsTarget return false on a 0 from here, so a successful init never
    // stores AUTO or NONE.
    switch (format) {
    case Texture2D::PixelFormat::BGRA8888:
    case Texture2D::PixelFormat::RGBA8888:
        return 4;
    case Texture2D::PixelFormat::RGB888:
        return 3;
    case Texture2D::PixelFormat::AI88:
        return 2;
    case Texture2D::PixelFormat::A8:
    case Texture2D::PixelFormat::I8:
        return 1;
    case Texture2D::PixelFormat::AUTO:
    case Texture2D::PixelFormat::NONE:
        break;
    }
    return 0;
}

// Widens one pixel at s into four bytes at d. For example, BGRA (10, 20, 30, 40) becomes (30, 20,
// 10, 40), and AI88 (128, 64) becomes (128, 128, 128, 64).
void toRGBA(const uint8_t* s, Texture2D::PixelFormat format, uint8_t* d) {
    switch (format) {
    case Texture2D::PixelFormat::RGBA8888:
        std::memcpy(d, s, 4);
        break;
    case Texture2D::PixelFormat::BGRA8888:
        d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
        break;
    case Texture2D::PixelFormat::RGB888:
        d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
        break;
    case Texture2D::PixelFormat::AI88:
        d[0] = d[1] = d[2] = s[0], d[3] = s[1];
        break;
    case Texture2D::PixelFormat::A8:
        d[0] = d[1] = d[2] = 255, d[3] = s[0];
        break;
    case Texture2D::PixelFormat::I8:
        d[0] = d[1] = d[2] = s[0], d[3] = 255;
        break;
    case Texture2D::PixelFormat::AUTO:
    case Texture2D::PixelFormat::NONE:
        break;
    }
}

// Textures above this many pixels a side are refused rather than risk an overflowing allocation.
constexpr int kMaxSide = 16384;

} // namespace

Texture2D::Texture2D() = default;

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                             int pixelsHigh, const Size& contentSize) {
    const int bpp = bytesPerPixel(pixelFormat);
    if (!data || bpp == 0 || pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > kMaxSide ||
        pixelsHigh > kMaxSide) {
        return false;
    }
    const size_t count = static_cast<size_t>(pixelsWide) * static_cast<size_t>(pixelsHigh);
    // A negative dataLen is refused before the cast, so it cannot become a huge unsigned length.
    // Trailing bytes beyond width x height x bpp are allowed and ignored.
    if (dataLen < 0 || static_cast<size_t>(dataLen) < count * bpp) {
        return false;
    }
    _pixels.resize(pixelsWide, pixelsHigh);
    const uint8_t* s = static_cast<const uint8_t*>(data);
    uint8_t* d = _pixels.getData();
    // RGBA8888 is already the stored layout, so it is copied in one block. Other formats go pixel
    // by pixel, with s advancing by bpp and d by 4.
    if (pixelFormat == PixelFormat::RGBA8888) {
        std::memcpy(d, s, count * 4);
    } else {
        for (size_t i = 0; i < count; ++i, s += bpp, d += 4) {
            toRGBA(s, pixelFormat, d);
        }
    }
    _pixelFormat = pixelFormat;
    _contentSize = contentSize;
    return true;
}

bool Texture2D::initWithImage(Image* image) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) {
        return false;
    }
    // The Image's data is taken as tightly packed RGBA or RGB according to hasAlpha. initWithData
    // still checks getDataLen against width x height x 4 or 3.
    const PixelFormat format = image->hasAlpha() ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    return initWithData(image->getData(), image->getDataLen(), format, image->getWidth(), image->getHeight(),
                        Size(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())));
}

bool Texture2D::initAsTarget(int pixelsWide, int pixelsHigh, PixelFormat pixelFormat) {
    if (bytesPerPixel(pixelFormat) == 0 || pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > kMaxSide ||
        pixelsHigh > kMaxSide) {
        return false;
    }
    _pixels.resize(pixelsWide, pixelsHigh);
    _pixelFormat = pixelFormat;
    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    return true;
}

bool Texture2D::hasAlpha() const {
    // Only RGB888 and I8 count as opaque; every other format reports alpha, including the NONE of
    // a texture never initialised.
    return _pixelFormat != PixelFormat::RGB888 && _pixelFormat != PixelFormat::I8;
}

} // namespace cocos2d
