/*
 * Plain value types for points, sizes, rectangles and 2D affine transforms, with exact float
 * comparison and ZERO or IDENTITY constants defined in Geometry.cpp.
 */
#pragma once

namespace cocos2d {

struct Vec2 {
    float x = 0, y = 0;
    Vec2() = default;
    Vec2(float xx, float yy) : x(xx), y(yy) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Exact comparison, with no tolerance.
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    static const Vec2 ZERO;
};
using Point = Vec2;

struct Size {
    float width = 0, height = 0;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool equals(const Size& o) const { return width == o.width && height == o.height; }
    bool operator==(const Size& o) const { return equals(o); }
    static const Size ZERO;
};

struct Rect {
    Vec2 origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float getMinX() const { return origin.x; }
    float getMinY() const { return origin.y; }
    float getMaxX() const { return origin.x + size.width; }
    float getMaxY() const { return origin.y + size.height; }
    // Edges count as inside: for Rect(0, 0, 10, 5), the point (10, 5) is contained and (10.1, 5)
    // is not.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    static const Rect ZERO;
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity, so a default-constructed transform leaves points unchanged.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // Example: with a = d = 2 and tx = 3, the point (1, 1) maps to (5, 2).
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    AffineTransform concat(const AffineTransform& parent) const; // this, then parent
    AffineTransform invert() const;
    static const AffineTransform IDENTITY;
};

} // namespace cocos2d
