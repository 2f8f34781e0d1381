/*
 * Records a quad's texture, texture rect, size, transform and tint at init, then replays them at
 * execute time. A quad with a texture is drawn textured; one without a texture is filled with its
 * tint colour.
 */
#include "renderer/QuadCommand.h"

#include "renderer/Renderer.h"

namespace cocos2d {

void QuadCommand::init(float globalZOrder, const Texture2D* texture, const Rect& textureRect, float width,
                       float height, const AffineTransform& transform, const Color4B& tint) {
    _globalOrder = globalZOrder;
    _texture = texture;
    _textureRect = textureRect;
    _width = width;
    _height = height;
    _transform = transform;
    _tint = tint;
}

void QuadCommand::execute(Renderer* renderer) {
    if (_texture) {
        renderer->drawTexturedQuad(_texture, _textureRect, _width, _height, _transform, _tint);
        return;
    }
    // Without a texture the tint is the fill colour, scaled from 0 to 255 into 0 to 1 (255 becomes
    // 1.0). The rect spans from the origin to (width, height) before the transform is applied.
    const Color4F color(_tint.r / 255.0f, _tint.g / 255.0f, _tint.b / 255.0f, _tint.a / 255.0f);
    renderer->fillRect(Vec2::ZERO, Vec2(_width, _height), _transform, color);
}

} // namespace cocos2d
