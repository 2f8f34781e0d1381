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
// the target's row 0 is its top row.
class Renderer {
public:
    // Sets the frame's target (the window's frame buffer) and clears it.
    void beginFrame(FrameBuffer* target, const Color4B& clearColor);
    void addCommand(RenderCommand* command);
    // Runs the queued commands in order and empties the queue.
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
    std::vector<RenderCommand*> _queue;
    std::vector<FrameBuffer*> _targets;
};

} // namespace cocos2d
