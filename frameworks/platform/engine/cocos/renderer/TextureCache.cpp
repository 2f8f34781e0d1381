/*
 * Keeps one Texture2D per resolved file path and holds one reference to each. addImage resolves
 * the path, then returns the cached texture or decodes and caches a new one. Lookups and removals
 * go through find, which tries the key as given and then as a resolved path. Each removal erases
 * the entry before releasing the texture.
 */
#include "renderer/TextureCache.h"

#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace cocos2d {

TextureCache::~TextureCache() {
    removeAllTextures();
}

Texture2D* TextureCache::addImage(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        return nullptr;
    }
    // A hit returns the cached pointer without retaining it, so a caller keeping it past a removal
    // needs its own retain.
    const auto found = _textures.find(fullPath);
    if (found != _textures.end()) {
        return found->second;
    }
    Image* image = new Image;
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(fullPath)) {
        texture = new Texture2D;
        if (texture->initWithImage(image)) {
            _textures.emplace(fullPath, texture);
        } else {
            texture->release();
            texture = nullptr;
        }
    }
    // The Image is only a decoding step and is released on both paths. A texture whose init fails
    // is released, so nothing is cached for that path.
    image->release();
    return texture;
}

std::unordered_map<std::string, Texture2D*>::const_iterator TextureCache::find(const std::string& key) const {
    auto found = _textures.find(key);
    if (found == _textures.end()) {
        const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(key);
        if (!fullPath.empty()) {
            found = _textures.find(fullPath);
        }
    }
    return found;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    const auto found = find(key);
    return found == _textures.end() ? nullptr : found->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    const auto found = find(key);
    if (found != _textures.end()) {
        Texture2D* texture = found->second;
        _textures.erase(found);
        texture->release();
    }
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            _textures.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeAllTextures() {
    // The map is moved out and cleared before any release, so a release that reaches back into the
    // cache finds it already empty.
    auto textures = std::move(_textures);
    _textures.clear();
    for (auto& entry : textures) {
        entry.second->release();
    }
}

} // namespace cocos2d
