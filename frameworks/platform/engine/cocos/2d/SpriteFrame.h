#pragma once

#include "base/Geometry.h"
#include "base/Ref.h"

namespace cocos2d {

class Texture2D;

// A rectangle of a texture (in texels, origin at the top left) that sprites show.
class SpriteFrame : public Ref {
  public:
    // Null when texture is null. The frame holds a reference to the texture.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);

    Texture2D* getTexture() const { return _texture; }
    const Rect& getRect() const { return _rect; }

    ~SpriteFrame() override;

  private:
    SpriteFrame(Texture2D* texture, const Rect& rect);

    Texture2D* _texture;
    Rect _rect;
};

} // namespace cocos2d
