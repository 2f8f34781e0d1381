#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"
#include "platform/Image.h"
#include "renderer/CustomCommand.h"
#include "renderer/Texture2D.h"

namespace cocos2d {

class Sprite;

// An off-screen target of width x height pixels (1 point = 1 pixel, origin at the bottom left).
// begin/beginWithClear and end queue commands on the Director's renderer; what is visited between
// them draws into the texture when the renderer runs its queue. The node shows its content through
// its sprite, centred on the node's position.
class RenderTexture : public Node {
  public:
    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;

    // Null for a size below 1 x 1.
    static RenderTexture* create(int width, int height,
                                 Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888);

    void begin();
    // begin, then clear to the colour (components 0 to 1) when the queue runs.
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Clears the content (beginWithClear, end).
    void clear(float r, float g, float b, float a);

    Sprite* getSprite() const { return _sprite; }
    Texture2D* getTexture() const { return _texture; }

    // A new Image of the content as it is now, RGBA, top row first; the caller releases it.
    Image* newImage() const;

    // Writes the content to a file when the Director's renderer next runs its queue: a PNG or a JPEG
    // by the name's extension (JPEG always without alpha; isRGBA false drops the alpha of a PNG).
    // A relative name lands under the writable path. The file is written on the task pool's I/O
    // thread; then, on the main thread, callback gets this and the full path of the file, or an empty
    // path when it could not be written (logged with the reason). False, and no callback, for a name
    // of another extension or while an earlier save has not yet completed. The texture keeps itself
    // alive until then.
    bool saveToFile(const std::string& filename, bool isRGBA = true, SaveCallback callback = nullptr);
    bool saveToFile(const std::string& filename, Image::Format format, bool isRGBA = true,
                    SaveCallback callback = nullptr);

    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;

    ~RenderTexture() override;

  protected:
    RenderTexture();

  private:
    bool initWithSize(int width, int height, Texture2D::PixelFormat format);
    void onBegin();
    void onClear();
    void onEnd();
    void onSaveToFile();

    Texture2D* _texture = nullptr;
    Sprite* _sprite = nullptr;
    Color4B _clearColor;
    CustomCommand _beginCommand;
    CustomCommand _clearCommand;
    CustomCommand _endCommand;
    CustomCommand _saveCommand;
    bool _savePending = false;
    std::string _saveFullPath;
    Image::Format _saveFormat = Image::Format::PNG;
    bool _saveRGBA = true;
    SaveCallback _saveCallback;
};

} // namespace cocos2d
