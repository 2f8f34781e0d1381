/*
 * Three colour value types: Color3B holds byte channels and defaults to white, Color4B holds byte
 * channels with alpha and defaults to all zeros, and Color4F holds float channels.
 */
#pragma once

#include <cstdint>

namespace cocos2d {

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    Color3B() = default;
    Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
    // Equality compares all three channels exactly.
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE;
};

struct Color4B {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    Color4B() = default;
    Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
    // Alpha takes part in equality.
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Color4F {
    // Channels are on a 0 to 1 scale, going by the constants.
    float r = 0, g = 0, b = 0, a = 0;
    Color4F() = default;
    Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
    static const Color4F WHITE, BLACK, RED, GREEN, BLUE;
};

} // namespace cocos2d
