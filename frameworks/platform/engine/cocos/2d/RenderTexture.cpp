/*
 * Renders into a texture through commands queued on the Director's renderer. begin and end queue
 * pushing and popping the texture's frame buffer, with an optional clear in between. A save queues
 * a command that copies the pixels into an Image. The task pool's I/O thread then encodes that
 * image while the node keeps itself alive, and the completion reports back and lets go. visit
 * shows the texture through a retained sprite placed at the anchor point, then draws the node's
 * own children on top.
 */
#include "2d/RenderTexture.h"

#include <memory>

#include "2d/Sprite.h"
#include "base/AsyncTaskPool.h"
#include "base/Director.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"

namespace cocos2d {

namespace {

// Clamps to 0..1 and rounds: 0.5 gives 128 (127.5 + 0.5 truncated). NaN and negatives give 0
// because the test is written as not-greater-than-zero.
uint8_t toByte(float v) {
    if (!(v > 0)) {
        return 0;
    }
    return v >= 1 ? 255 : static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// Only the text is lower-cased, so the suffix must be passed in lower case.
bool endsWithIgnoringCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = text[text.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != suffix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

// On failure the destructor releases whatever initWithSize got as far as creating.
RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format) {
    auto* renderTexture = new RenderTexture;
    if (!renderTexture->initWithSize(width, height, format)) {
        delete renderTexture;
        return nullptr;
    }
    renderTexture->autorelease();
    return renderTexture;
}

// Each command calls back into this node, so it must outlive any queued command; saveToFile
// retains for that reason.
RenderTexture::RenderTexture() {
    _beginCommand.func = [this] { onBegin(); };
    _clearCommand.func = [this] { onClear(); };
    _endCommand.func = [this] { onEnd(); };
    _saveCommand.func = [this] { onSaveToFile(); };
}

RenderTexture::~RenderTexture() {
    if (_sprite) {
        _sprite->release();
    }
    if (_texture) {
        _texture->release();
    }
}

bool RenderTexture::initWithSize(int width, int height, Texture2D::PixelFormat format) {
    // Assigned before the check so that a failed init still leaves the texture for the destructor
    // to release.
    _texture = new Texture2D;
    if (!_texture->initAsTarget(width, height, format)) {
        return false;
    }
    // Retained because the sprite is not a child; the destructor releases it.
    _sprite = Sprite::createWithTexture(_texture);
    _sprite->retain();
    // One point per pixel, so the node is as large as the texture.
    setContentSize(_texture->getContentSize());
    return true;
}

void RenderTexture::begin() {
    Director::getInstance()->getRenderer()->addCommand(&_beginCommand);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    _clearColor = Color4B(toByte(r), toByte(g), toByte(b), toByte(a));
    Director::getInstance()->getRenderer()->addCommand(&_clearCommand);
}

void RenderTexture::end() {
    Director::getInstance()->getRenderer()->addCommand(&_endCommand);
}

// Queues all three commands; nothing is cleared until the renderer runs its queue.
void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::onBegin() {
    // Must be matched by onEnd's pop, so every begin needs an end.
    Director::getInstance()->getRenderer()->pushTarget(_texture->getFrameBuffer());
}

void RenderTexture::onClear() {
    _texture->getFrameBuffer()->clear(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
}

void RenderTexture::onEnd() {
    Director::getInstance()->getRenderer()->popTarget();
}

// Copies the texture's current pixels, at 4 bytes each: 256 x 128 gives 131072 bytes. The width is
// widened before multiplying.
Image* RenderTexture::newImage() const {
    const FrameBuffer& pixels = _texture->getPixels();
    auto* image = new Image;
    image->initWithRawData(pixels.getData(), static_cast<ssize_t>(pixels.getWidth()) * pixels.getHeight() * 4,
                           pixels.getWidth(), pixels.getHeight(), 8, false);
    return image;
}

bool RenderTexture::saveToFile(const std::string& filename, bool isRGBA, SaveCallback callback) {
    // JPEG has no alpha, so isRGBA is dropped for it.
    if (endsWithIgnoringCase(filename, ".png")) {
        return saveToFile(filename, Image::Format::PNG, isRGBA, std::move(callback));
    }
    if (endsWithIgnoringCase(filename, ".jpg") || endsWithIgnoringCase(filename, ".jpeg")) {
        return saveToFile(filename, Image::Format::JPG, false, std::move(callback));
    }
    log("RenderTexture: only PNG and JPEG files can be saved: %s", filename.c_str());
    return false;
}

bool RenderTexture::saveToFile(const std::string& filename, Image::Format format, bool isRGBA,
                               SaveCallback callback) {
    // Only one save at a time; the pending flag is cleared in the completion.
    if (_savePending || filename.empty() || (format != Image::Format::PNG && format != Image::Format::JPG)) {
        return false;
    }
    FileUtils* files = FileUtils::getInstance();
    _saveFullPath = files->isAbsolutePath(filename) ? filename : files->getWritablePath() + filename;
    _saveFormat = format;
    // Forced off for JPEG whatever was asked.
    _saveRGBA = isRGBA && format == Image::Format::PNG;
    _saveCallback = std::move(callback);
    _savePending = true;
    // Kept alive until the completion has run, whatever the caller does meanwhile.
    retain();
    Director::getInstance()->getRenderer()->addCommand(&_saveCommand);
    return true;
}

void RenderTexture::onSaveToFile() {
    // Reads the pixels when the renderer runs the command, so everything queued before it is in
    // the image.
    Image* image = newImage();
    const std::string fullPath = _saveFullPath;
    const bool toRGB = !_saveRGBA;
    // 0 once written, else why not (Image::saveToFileOrWhyNot).
    auto failure = std::make_shared<int>(-1);
    // The I/O thread only reads the image; its reference is given up here, on the main thread.
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::TASK_IO,
        [this, image, fullPath, failure](void*) {
            // The image is released here, after the I/O task is done with it.
            image->release();
            if (*failure != 0) {
                log("RenderTexture: could not write %s: %s", fullPath.c_str(),
                    Image::describeSaveFailure(*failure));
            }
            // Taken out and the flag cleared before the call, so the callback may start another
            // save on this node.
            SaveCallback callback = std::move(_saveCallback);
            _saveCallback = nullptr;
            _savePending = false;
            if (callback) {
                // A file that was not written is never named.
                callback(this, *failure == 0 ? fullPath : std::string());
            }
            // Balances the retain in saveToFile; it comes last because it may destroy this node.
            release();
        },
        nullptr,
        [image, fullPath, toRGB, failure] { *failure = image->saveToFileOrWhyNot(fullPath, toRGB); });
}

void RenderTexture::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!_visible) {
        return;
    }
    const AffineTransform transform = getNodeToParentTransform().concat(parentTransform);
    // The sprite sits at the node's anchor point, so the content is centred on the position.
    const AffineTransform atAnchor{
        1, 0, 0, 1, _anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
    // The sprite is drawn before Node::visit, so even children with negative z-order appear on top
    // of the texture.
    _sprite->visit(renderer, atAnchor.concat(transform));
    // Gets the parent's transform, not the composed one, because Node::visit composes it again
    // itself.
    Node::visit(renderer, parentTransform);
}

} // namespace cocos2d
