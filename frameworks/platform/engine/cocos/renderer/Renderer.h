#pragma once

#include <vector>

#include "base/Color.h"
#include "base/Geometry.h"

namespace cocos2d {

class FrameBuffer;
class RenderCommand;
class Texture2D;

// A software rasteriser. Nodes queue commands while the scene is visited; render() runs them in
// order into the current target. Coordinates are in points with y up, origin at the bottom left;
// the target's row 0 is its top row. A pixel is drawn when its centre lies inside the shape (no
// anti-aliasing), and colours blend source-over with straight alpha.
class Renderer {
public:
    // Sets the frame's target (the window's frame buffer) and clears it.
    void beginFrame(FrameBuffer* target, const Color4B& clearColor);
    void addCommand(RenderCommand* command);
    // Runs the queued commands (by global z, then in queue order) and empties the queue; commands
    // queued meanwhile wait for the next call.
    void render();
    void endFrame();

    // Redirects drawing (RenderTexture::begin/end); the previous target comes back on pop.
    void pushTarget(FrameBuffer* target);
    void popTarget();
    FrameBuffer* getTarget() const;

    // Immediate drawing into the current target, used by the commands.
    void fillPolygon(const Vec2* points, int count, const AffineTransform& transform, const Color4F& color);
    void fillRect(const Vec2& origin, const Vec2& destination, const AffineTransform& transform,
                  const Color4F& color);
    // Draws the texture's rectangle (in texels, y down) as a quad of size width x height points.
    void drawTexturedQuad(const Texture2D* texture, const Rect& textureRect, float width, float height,
                          const AffineTransform& transform, const Color4B& tint);

private:
    // A point in target pixels: x to the right, y down from the top row's upper edge.
    struct DevicePoint {
        double x, y;
    };
    struct Edge {
        double x0, y0, y1, slope;
        int winding;
    };
    struct Crossing {
        double x;
        int winding;
    };
    // Calls span(row, firstColumn, endColumn) for every run of pixel centres inside the polygon
    // (nonzero rule), clipped to width x height.
    template <typename SpanFn>
    void rasterize(const DevicePoint* points, int count, int width, int height, SpanFn&& span);
    static DevicePoint toDevice(const AffineTransform& transform, const Vec2& point, int targetHeight);

    std::vector<RenderCommand*> _queue;
    std::vector<RenderCommand*> _running; // a spare batch, kept for its capacity
    std::vector<FrameBuffer*> _targets;
    // Scratch space reused by every polygon.
    std::vector<DevicePoint> _devicePoints;
    std::vector<Edge> _edges;
    std::vector<Crossing> _crossings;
};

} // namespace cocos2d
