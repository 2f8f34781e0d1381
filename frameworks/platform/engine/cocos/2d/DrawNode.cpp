/*
 * Records filled shapes as ranges into one shared point list and replays them at render time.
 * Every drawing call ends up as a point range: lines and rectangle outlines become quads through
 * addSegment, and dots become polygons. draw only queues the custom command, remembering renderer
 * and transform; onDraw, that command's function, tints each shape by the node's color and
 * opacity, then sends axis-aligned rectangles to fillRect and all else to fillPolygon.
 */
#include "2d/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "renderer/Renderer.h"

namespace cocos2d {

namespace {

constexpr float kPi = 3.14159265358979f;

} // namespace

DrawNode* DrawNode::create(float defaultLineWidth) {
    auto* node = new DrawNode(defaultLineWidth);
    node->autorelease();
    return node;
}

DrawNode::DrawNode(float lineWidth) : _lineWidth(lineWidth) {
    _customCommand.func = [this] { onDraw(); };
}

void DrawNode::addShape(const Vec2* points, unsigned int count, const Color4F& color) {
    // Fewer than three points enclose no area, so such shapes are dropped.
    if (!points || count < 3) {
        return;
    }
    // first is the index of the shape's first point, taken before its points are appended.
    _shapes.push_back({static_cast<unsigned int>(_points.size()), count, color});
    _points.insert(_points.end(), points, points + count);
}

void DrawNode::addSegment(const Vec2& from, const Vec2& to, float halfWidth, const Color4F& color) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The negated comparisons also reject NaN; a zero-length segment has no direction to build a
    // normal from.
    if (!(length > 0) || !(halfWidth > 0)) {
        return;
    }
    // Normal and direction scaled to the half width; the ends reach out by it so corners close.
    const Vec2 n(-dy / length * halfWidth, dx / length * halfWidth);
    const Vec2 e(dx / length * halfWidth, dy / length * halfWidth);
    // From (0,0) to (10,0) with half width 1: n is (0,1) and e is (1,0), so the quad is (-1,1),
    // (-1,-1), (11,-1), (11,1).
    const Vec2 quad[4] = {from - e + n, from - e - n, to + e - n, to + e + n};
    addShape(quad, 4, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 quad[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    addShape(quad, 4, color);
}

void DrawNode::drawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color) {
    addShape(points, numberOfPoints, color);
}

void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!points || count < 3) {
        return;
    }
    addShape(points, static_cast<unsigned int>(count), fillColor);
    // borderWidth is passed as the half width, so the border is twice that thick and centred on
    // each edge, drawn over the fill.
    if (borderWidth > 0 && borderColor.a > 0) {
        for (int i = 0; i < count; ++i) {
            addSegment(points[i], points[(i + 1) % count], borderWidth, borderColor);
        }
    }
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    if (!(radius > 0)) {
        return;
    }
    // Enough segments that the outline stays within a quarter pixel of the circle.
    const int segments = std::clamp(
        static_cast<int>(std::ceil(kPi / std::acos(std::max(0.0f, 1.0f - 0.25f / radius)))), 8, 256);
    const unsigned int first = static_cast<unsigned int>(_points.size());
    for (int i = 0; i < segments; ++i) {
        const float angle = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        _points.push_back(Vec2(position.x + radius * std::cos(angle), position.y + radius * std::sin(angle)));
    }
    _shapes.push_back({first, static_cast<unsigned int>(segments), color});
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // _lineWidth is the full width, so half of it goes to each side.
    addSegment(origin, destination, _lineWidth * 0.5f, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination,
                             Vec2(origin.x, destination.y)};
    for (int i = 0; i < 4; ++i) {
        // Each side is a separate segment; their extended ends overlap at the corners.
        drawLine(corners[i], corners[(i + 1) % 4], color);
    }
}

void DrawNode::clear() {
    _points.clear();
    _shapes.clear();
}

void DrawNode::draw(Renderer* renderer, const AffineTransform& transform) {
    // An empty or fully transparent node queues nothing.
    if (_shapes.empty() || _opacity == 0) {
        return;
    }
    // Stored because the command's function takes no arguments and runs later.
    _drawRenderer = renderer;
    _drawTransform = transform;
    renderer->addCommand(&_customCommand);
}

void DrawNode::onDraw() {
    const float r = _color.r / 255.0f, g = _color.g / 255.0f, b = _color.b / 255.0f, a = _opacity / 255.0f;
    for (const Shape& shape : _shapes) {
        const Color4F color(shape.color.r * r, shape.color.g * g, shape.color.b * b, shape.color.a * a);
        const Vec2* points = _points.data() + shape.first;
        // Axis-aligned rectangles (the common case) take the renderer's span fast path.
        if (shape.count == 4 && points[0].y == points[1].y && points[1].x == points[2].x &&
            points[2].y == points[3].y && points[3].x == points[0].x) {
            // The corners are in drawSolidRect's order, so points[0] and points[2] are opposite
            // corners.
            _drawRenderer->fillRect(points[0], points[2], _drawTransform, color);
        } else {
            _drawRenderer->fillPolygon(points, static_cast<int>(shape.count), _drawTransform, color);
        }
    }
}

} // namespace cocos2d
