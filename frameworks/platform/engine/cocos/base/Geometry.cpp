/*
 * Defines the shared constants and the affine product and inverse.
 */
#include "base/Geometry.h"

namespace cocos2d {

const Vec2 Vec2::ZERO(0, 0);
const Size Size::ZERO(0, 0);
const Rect Rect::ZERO(0, 0, 0, 0);
const AffineTransform AffineTransform::IDENTITY{};

AffineTransform AffineTransform::concat(const AffineTransform& p) const {
    AffineTransform r;
    r.a = a * p.a + b * p.c;
    r.b = a * p.b + b * p.d;
    r.c = c * p.a + d * p.c;
    r.d = c * p.b + d * p.d;
    // Example: this translates by tx 5 and the parent scales by 2 (a = d = 2), so r.tx = 10 and
    // the origin lands at (10, 0).
    r.tx = tx * p.a + ty * p.c + p.tx;
    r.ty = tx * p.b + ty * p.d + p.ty;
    return r;
}

AffineTransform AffineTransform::invert() const {
    const float det = a * d - b * c;
    // A singular transform comes back unchanged.
    if (det == 0) {
        return *this;
    }
    const float inv = 1.0f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

} // namespace cocos2d
