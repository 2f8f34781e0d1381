/*
 * Creates sprites from files, textures or sprite frames, and draws each one as a single quad
 * command. The sprite holds a reference to its texture, and swaps it out in setTexture. The
 * texture rectangle also sets the content size, and draw uses that size for the quad.
 */
#include "2d/Sprite.h"

#include "2d/SpriteFrame.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace cocos2d {

namespace {

Rect wholeTexture(const Texture2D* texture) {
    // A null texture gives a zero rectangle, and so a zero content size.
    return texture ? Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                          static_cast<float>(texture->getPixelsHigh()))
                   : Rect::ZERO;
}

} // namespace

Sprite::Sprite() {
    // The centre anchor is set before any texture, so every factory path gets it.
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Sprite::~Sprite() {
    if (_texture) {
        _texture->release();
    }
}

Sprite* Sprite::create() {
    auto* sprite = new Sprite;
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& filename) {
    // If the cache returns null, createWithTexture returns null too.
    return createWithTexture(Director::getInstance()->getTextureCache()->addImage(filename));
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return createWithTexture(Director::getInstance()->getTextureCache()->addImage(filename), rect);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createWithTexture(texture, wholeTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) {
        return nullptr;
    }
    auto* sprite = new Sprite;
    // setTexture first selects the whole texture; the given rectangle then replaces it.
    sprite->setTexture(texture);
    sprite->setTextureRect(rect);
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) {
        return nullptr;
    }
    return createWithTexture(spriteFrame->getTexture(), spriteFrame->getRect());
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture != _texture) {
        if (texture) {
            // The new texture is retained before the old one is released.
            texture->retain();
        }
        if (_texture) {
            _texture->release();
        }
        _texture = texture;
    }
    // The rectangle and content size are reset to the whole texture even when the texture is
    // unchanged.
    setTextureRect(wholeTexture(texture));
}

bool Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) {
        return false;
    }
    setTexture(texture);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) {
        return;
    }
    setTexture(spriteFrame->getTexture());
    // This call comes after setTexture, so the frame's rectangle replaces the whole-texture
    // rectangle that setTexture just set.
    setTextureRect(spriteFrame->getRect());
}

void Sprite::setTextureRect(const Rect& rect) {
    _rect = rect;
    // Content size always follows the rectangle's size.
    setContentSize(rect.size);
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform) {
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    // A zero, negative or NaN size, or zero opacity, adds no command.
    if (!(width > 0) || !(height > 0) || _opacity == 0) {
        return;
    }
    // A flip mirrors the quad inside its own box.
    AffineTransform local;
    if (_flippedX) {
        // Example with width 100: x 0 maps to 100 and x 100 maps to 0, so the quad stays in its
        // box.
        local.a = -1;
        local.tx = width;
    }
    if (_flippedY) {
        local.d = -1;
        local.ty = height;
    }
    // Without a texture, the quad covers the content size.
    const Rect rect = _texture ? _rect : Rect(0, 0, width, height);
    _quadCommand.init(0, _texture, rect, width, height, local.concat(transform),
                      Color4B(_color.r, _color.g, _color.b, _opacity));
    // The command is a member, so the renderer's pointer stays valid after draw returns, while the
    // sprite lives.
    renderer->addCommand(&_quadCommand);
}

} // namespace cocos2d
