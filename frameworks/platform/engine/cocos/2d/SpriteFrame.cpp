/*
 * Holds a texture rectangle for sprites, and keeps the texture alive with its own reference from
 * construction to destruction.
 */
#include "2d/SpriteFrame.h"

#include "renderer/Texture2D.h"

namespace cocos2d {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) {
        return nullptr;
    }
    auto* frame = new SpriteFrame(texture, rect);
    frame->autorelease();
    return frame;
}

SpriteFrame::SpriteFrame(Texture2D* texture, const Rect& rect) : _texture(texture), _rect(rect) {
    // Never null here, because the factory rejects null.
    _texture->retain();
}

SpriteFrame::~SpriteFrame() {
    _texture->release();
}

} // namespace cocos2d
