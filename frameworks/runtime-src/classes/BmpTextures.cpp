/*
 * Caches one Texture2D per path, filled from BmpLoader's pixels. textureFor loads on a miss,
 * refresh drops textures no one else holds and reloads the rest, and the destructor releases every
 * cached one.
 */
#include "BmpTextures.h"

#include "BmpLoader.h"
#include "base/Log.h"
#include "renderer/Texture2D.h"

BmpTextures::~BmpTextures() {
    for (auto& entry : _textures)
        entry.second->release();
}

cocos2d::Texture2D* BmpTextures::textureFor(const std::string& path) {
    auto found = _textures.find(path);
    if (found != _textures.end()) return found->second;

    const std::unique_ptr<unsigned char[]> rgba = BmpLoader::loadBmpAsRgba(path);
    if (!rgba) return nullptr;
    // A new Texture2D starts with one reference, and that reference becomes the cache's.
    auto* texture = new cocos2d::Texture2D();
    if (!fill(texture, rgba.get())) {
        cocos2d::log("init texture error");
        // A texture that fails to fill is released and not cached, so the next call for the path
        // tries the file again.
        texture->release();
        return nullptr;
    }
    _textures.emplace(path, texture);
    return texture;
}

void BmpTextures::refresh() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 means only the cache still holds the texture; erase hands back the next
        // iterator, so the loop does not advance twice.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& entry : _textures) {
        if (const std::unique_ptr<unsigned char[]> rgba = BmpLoader::loadBmpAsRgba(entry.first))
            fill(entry.second, rgba.get());
    }
}

bool BmpTextures::fill(cocos2d::Texture2D* texture, const unsigned char* rgba) {
    const float side = static_cast<float>(BmpLoader::kSide);
    // The byte count leaves out the loader's spare trailing zero byte.
    return texture->initWithData(rgba, static_cast<ssize_t>(BmpLoader::kPixelBytes),
                                 cocos2d::Texture2D::PixelFormat::RGBA8888, BmpLoader::kSide,
                                 BmpLoader::kSide, cocos2d::Size(side, side));
}
