#pragma once

#include "base/Color.h"
#include "base/Geometry.h"
#include "renderer/RenderCommand.h"

namespace cocos2d {

class Texture2D;

// A sprite's quad: a texture rectangle drawn over width x height points, or a solid rectangle of the
// tint when there is no texture. The texture must outlive the queue run.
class QuadCommand : public RenderCommand {
  public:
    void init(float globalZOrder, const Texture2D* texture, const Rect& textureRect, float width,
              float height, const AffineTransform& transform, const Color4B& tint);
    void execute(Renderer* renderer) override;

  private:
    const Texture2D* _texture = nullptr;
    Rect _textureRect;
    float _width = 0, _height = 0;
    AffineTransform _transform;
    Color4B _tint;
};

} // namespace cocos2d
