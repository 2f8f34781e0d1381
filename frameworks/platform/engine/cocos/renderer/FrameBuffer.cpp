/*
 * Holds RGBA pixels in a flat byte vector, 4 bytes a pixel, rows top first. resize reallocates the
 * buffer to the new size and zero-fills it, and clear paints every pixel one colour. readPixels
 * copies a clipped rectangle out bottom-up, with anything outside the buffer read as zero.
 */
#include "renderer/FrameBuffer.h"

#include <algorithm>
#include <cstring>

namespace cocos2d {

// Negative sizes become 0, which leaves an empty buffer. Every resize clears all pixels to
// transparent black.
void FrameBuffer::resize(int width, int height) {
    _width = std::max(0, width);
    _height = std::max(0, height);
    _pixels.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4, 0);
}

// Fills only the first row pixel by pixel, then copies that whole row into each row below.
void FrameBuffer::clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (_pixels.empty()) {
        return;
    }
    const uint8_t pixel[4] = {r, g, b, a};
    uint8_t* row = _pixels.data();
    for (int x = 0; x < _width; ++x) {
        std::memcpy(row + x * 4, pixel, 4);
    }
    const size_t rowBytes = static_cast<size_t>(_width) * 4;
    for (int y = 1; y < _height; ++y) {
        std::memcpy(row + y * rowBytes, row, rowBytes);
    }
}

void FrameBuffer::readPixels(int x, int y, int width, int height, uint8_t* out) const {
    const size_t outRowBytes = static_cast<size_t>(width) * 4;
    for (int r = 0; r < height; ++r) {
        uint8_t* dst = out + static_cast<size_t>(r) * outRowBytes;
        std::memset(dst, 0, outRowBytes);
        // Read-back row r is the r-th row from the bottom, offset by y.
        const long long sourceRow = static_cast<long long>(_height) - 1 - (static_cast<long long>(y) + r);
        if (sourceRow < 0 || sourceRow >= _height) {
            continue;
        }
        // Clips the span horizontally. With x -2, width 5 and _width 10, first is 0 and last is 3,
        // so 3 pixels land 2 pixels into the output row.
        const long long first = std::max<long long>(x, 0);
        const long long last = std::min<long long>(static_cast<long long>(x) + width, _width);
        if (first >= last) {
            continue;
        }
        std::memcpy(dst + (first - x) * 4, _pixels.data() + (sourceRow * _width + first) * 4,
                    static_cast<size_t>(last - first) * 4);
    }
}

} // namespace cocos2d
