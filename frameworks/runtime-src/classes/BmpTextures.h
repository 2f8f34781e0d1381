#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

namespace cocos2d {
class Texture2D;
} // namespace cocos2d

// The textures of BMP sprite files (BmpLoader's layout), by path exactly as the script gave it. The
// cache holds one reference to each texture; sprites and frames take their own.
class BmpTextures {
  public:
    BmpTextures() = default;
    // Gives up the cache's references.
    ~BmpTextures();
    BmpTextures(const BmpTextures&) = delete;
    BmpTextures& operator=(const BmpTextures&) = delete;

    // The cached texture of path, or the file loaded now into a new 196 x 196 RGBA texture and
    // cached. Null when the file does not load, or when the texture cannot be filled ("init texture
    // error").
    cocos2d::Texture2D* textureFor(const std::string& path);
    // Upkeep when the application returns to the foreground: textures that only the cache still
    // holds are let go (a later request loads the file again); the others are filled anew from
    // their files, and keep their pixels when a file no longer loads.
    void refresh();
    std::size_t size() const { return _textures.size(); }

  private:
    static bool fill(cocos2d::Texture2D* texture, const unsigned char* rgba);

    std::unordered_map<std::string, cocos2d::Texture2D*> _textures;
};
