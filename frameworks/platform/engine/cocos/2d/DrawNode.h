#pragma once

#include <vector>

#include "2d/Node.h"
#include "renderer/CustomCommand.h"

namespace cocos2d {

// A node that keeps a list of solid shapes and draws them in the order they were added, blended with
// their colour's alpha and tinted by the node's colour and opacity.
class DrawNode : public Node {
  public:
    static DrawNode* create(float defaultLineWidth = 2.0f);

    // An axis-aligned rectangle between two corners.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A polygon, convex or not (filled by the nonzero rule).
    void drawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color);
    // A filled polygon with an outline of borderWidth on each side of its edges (none for 0).
    void drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    // A line as a quad as wide as the line width.
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // The outline of an axis-aligned rectangle, lines as wide as the line width.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void clear();

    void setLineWidth(float lineWidth) { _lineWidth = lineWidth; }
    float getLineWidth() const { return _lineWidth; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

  protected:
    explicit DrawNode(float lineWidth);

  private:
    struct Shape {
        unsigned int first; // into _points
        unsigned int count;
        Color4F color;
    };

    void addShape(const Vec2* points, unsigned int count, const Color4F& color);
    void addSegment(const Vec2& from, const Vec2& to, float halfWidth, const Color4F& color);
    void onDraw();

    float _lineWidth;
    std::vector<Vec2> _points;
    std::vector<Shape> _shapes;
    CustomCommand _customCommand;
    // What the last visit asked for, used when the queue runs.
    Renderer* _drawRenderer = nullptr;
    AffineTransform _drawTransform;
};

} // namespace cocos2d
