#pragma once

#include <string>
#include <unordered_map>

namespace cocos2d {

class Texture2D;

// Textures loaded from image files, one per full path. The cache holds one reference to each; sprites
// take their own. Director::getTextureCache gives the one instance.
class TextureCache {
  public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The cached texture of the file, loading it on first use; null when the file does not decode.
    Texture2D* addImage(const std::string& path);
    // Looks the key up as given, then as the file's full path; null when not cached.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeAllTextures();

  private:
    std::unordered_map<std::string, Texture2D*>::const_iterator find(const std::string& key) const;

    std::unordered_map<std::string, Texture2D*> _textures;
};

} // namespace cocos2d
