#pragma once

#include <string>

#include "2d/Node.h"
#include "renderer/QuadCommand.h"

namespace cocos2d {

class SpriteFrame;
class Texture2D;

// A node that shows a rectangle of a texture, tinted by its colour and opacity. Its content size is
// the rectangle's size; its anchor point is the centre. Without a texture it shows a solid
// rectangle of its colour.
class Sprite : public Node {
  public:
    static Sprite* create();
    // The file through the Director's texture cache; null when it does not decode.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    // The whole texture, or a rectangle of it; null when texture is null.
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);

    // Shows the whole new texture (or nothing, for null).
    virtual void setTexture(Texture2D* texture);
    // Loads the file through the texture cache; false (texture unchanged) when it does not decode.
    bool setTexture(const std::string& filename);
    Texture2D* getTexture() const { return _texture; }
    void setSpriteFrame(SpriteFrame* spriteFrame);
    // In texels, origin at the texture's top left; also sets the content size.
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return _rect; }
    void setFlippedX(bool flippedX) { _flippedX = flippedX; }
    void setFlippedY(bool flippedY) { _flippedY = flippedY; }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

    ~Sprite() override;

  protected:
    Sprite();

  private:
    Texture2D* _texture = nullptr;
    Rect _rect;
    bool _flippedX = false;
    bool _flippedY = false;
    QuadCommand _quadCommand;
};

} // namespace cocos2d
