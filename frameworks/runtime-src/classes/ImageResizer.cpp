/*
 * Runs off-screen resizes one at a time through static state shared by resize, start, the save
 * callback and startNext. resize starts a request at once, or queues it while s_busy is set. start
 * renders synchronously and hands the file write to the render texture. The render texture's
 * callback answers the caller, releases the texture, clears s_busy and drains the queue. s_busy is
 * set only after saveToFile accepts the request, so a request that fails early leaves the resizer
 * idle.
 */
#include "ImageResizer.h"

#include "2d/RenderTexture.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"

bool ImageResizer::s_busy = false;
std::deque<ImageResizer::Request> ImageResizer::s_waiting;

bool ImageResizer::resize(const std::string& src, const std::string& dst, int size, Moved moved) {
    if (size < 1) return false;
    Request request{src, dst, size, std::move(moved)};
    if (s_busy) {
        s_waiting.push_back(std::move(request));
        return true;
    }
    return start(std::move(request));
}

bool ImageResizer::start(Request request) {
    if (!cocos2d::FileUtils::getInstance()->isFileExist(request.src)) return false;
    cocos2d::Sprite* sprite = cocos2d::Sprite::create(request.src);
    if (!sprite) return false;
    const float width = sprite->getContentSize().width;
    // The negated test turns away a NaN width as well as zero or negative ones.
    if (!(width > 0)) return false;
    cocos2d::RenderTexture* target = cocos2d::RenderTexture::create(request.size, request.size);
    if (!target) {
        cocos2d::log("reSizeGivenFile: no render texture of %d x %d pixels can be made", request.size,
                     request.size);
        // Answered on a later frame, as every resize is.
        cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(
            [request] { answer(request, std::string()); });
        return true;
    }

    // The scale comes from the width alone: a 200x300 picture with size 100 is drawn at 0.5 as
    // 100x150, so its top 50 pixels fall outside the square.
    sprite->setScale(static_cast<float>(request.size) / width);
    sprite->setAnchorPoint(cocos2d::Vec2(0, 0));
    // Kept until the file is written.
    target->retain();
    cocos2d::Renderer* renderer = cocos2d::Director::getInstance()->getRenderer();
    target->beginWithClear(0, 0, 0, 0);
    sprite->visit(renderer, cocos2d::AffineTransform::IDENTITY);
    target->end();
    renderer->render();

    // path: where "tmp.png" was written, empty when it was not (the render texture logs why).
    auto saved = [request](cocos2d::RenderTexture* texture, const std::string& path) {
        std::string moved;
        if (!request.dst.empty() && !path.empty()) {
            cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
            cocos2d::Director::getInstance()->getTextureCache()->removeTextureForKey(request.src);
            // A failed move is logged with the reason; its "tmp.png" is not left behind.
            if (files->renameFile(path, request.dst))
                moved = path;
            else
                files->removeFile(path);
        }
        answer(request, moved);
        texture->release();
        // Cleared before startNext; otherwise the queue loop would see the resizer as still busy
        // and start nothing.
        s_busy = false;
        startNext();
    };
    if (!target->saveToFile(kTemporaryFile, true, saved)) {
        // Balances the retain above; s_busy stays false, so later requests start directly.
        target->release();
        return false;
    }
    s_busy = true;
    return true;
}

void ImageResizer::answer(const Request& request, const std::string& savedPath) {
    if (request.dst.empty() || !request.moved) return;
    request.moved(savedPath, savedPath.empty() ? std::string() : request.dst);
}

void ImageResizer::startNext() {
    // A queued request that fails to start is dropped without an answer and the next one is tried;
    // the loop ends once a start sets s_busy.
    while (!s_busy && !s_waiting.empty()) {
        Request request = std::move(s_waiting.front());
        s_waiting.pop_front();
        start(std::move(request));
    }
}
