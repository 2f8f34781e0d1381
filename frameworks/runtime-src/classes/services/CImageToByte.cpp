/*
 * Decodes an image file through the engine's Image into a private RGBA buffer that getPixel reads.
 * loadImage replaces the kept pixels, size and path only once the new picture has decoded and
 * converted.
 */
#include "CImageToByte.h"

#include <cstring>

#include "platform/Image.h"

CImageToByte::CImageToByte() = default;

CImageToByte::~CImageToByte() = default;

bool CImageToByte::loadImage(const char* path) {
    if (!path) return false;
    if (!_path.empty() && _path == path) return false;

    auto* image = new cocos2d::Image();
    bool loaded = false;
    if (image->initWithImageFile(path) && image->getWidth() > 0 && image->getHeight() > 0) {
        // Counted in size_t so that large dimensions do not overflow int. Any other data length,
        // neither 4 nor 3 bytes a pixel, leaves pixels empty and the load fails.
        const size_t count = static_cast<size_t>(image->getWidth()) * static_cast<size_t>(image->getHeight());
        const size_t sourceBytes = static_cast<size_t>(image->getDataLen());
        const unsigned char* source = image->getData();
        std::unique_ptr<unsigned char[]> pixels;
        if (sourceBytes == count * 4) {
            pixels.reset(new unsigned char[sourceBytes]);
            std::memcpy(pixels.get(), source, sourceBytes);
        } else if (sourceBytes == count * 3) {
            // Pictures without alpha (JPEG, RGB PNG) are kept as opaque RGBA, so every lookup reads
            // four bytes of one pixel.
            pixels.reset(new unsigned char[count * 4]);
            unsigned char* d = pixels.get();
            for (size_t i = 0; i < count; ++i, source += 3, d += 4) {
                d[0] = source[0], d[1] = source[1], d[2] = source[2], d[3] = 255;
            }
        }
        if (pixels) {
            _width = image->getWidth();
            _height = image->getHeight();
            _path = path;
            _pixels = std::move(pixels);
            loaded = true;
        }
    }
    // The temporary Image is released on every path, decoded or not.
    image->release();
    return loaded;
}

void CImageToByte::clear() {
    // Width and height stay, but getPixel checks _pixels first, so it then returns 0.
    _path.clear();
    _pixels.reset();
}
