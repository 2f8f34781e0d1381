#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

#include "renderer/FrameBuffer.h"

using Rgba = std::array<int, 4>;

// The pixel at column x of row `row` (row 0 at the top).
inline Rgba pixelAt(const cocos2d::FrameBuffer& buffer, int x, int row) {
    const uint8_t* p = buffer.getData() + (static_cast<size_t>(row) * buffer.getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The pixel at (x, y) counted from the bottom-left, as points map to rows.
inline Rgba pixelFromBottom(const cocos2d::FrameBuffer& buffer, int x, int y) {
    return pixelAt(buffer, x, buffer.getHeight() - 1 - y);
}

inline bool near(const Rgba& a, const Rgba& b, int tolerance) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance) {
            return false;
        }
    }
    return true;
}
