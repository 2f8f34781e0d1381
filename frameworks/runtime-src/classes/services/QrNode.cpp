/*
 * Builds a scene node that draws a QR symbol from QrEncoder's module grid, and offers two ways to
 * produce an image file. init encodes the text, then createDrawNode lays out one rectangle per
 * module inside a light border one module wide, flipped and scaled to the requested size.
 * saveQrToFile draws a fresh copy into an off-screen texture and hands it to the engine's file
 * save. captureScreenWithArea is static and keeps its state in file-level globals: a request waits
 * for the after-draw event, a render command reads the pixels, the file is written on the I/O
 * thread, and the callback then runs on the main thread.
 */
#include "QrNode.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "2d/DrawNode.h"
#include "2d/RenderTexture.h"
#include "base/AsyncTaskPool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "renderer/CustomCommand.h"
#include "renderer/ReadPixels.h"
#include "renderer/Renderer.h"

using namespace cocos2d;

// init gives the drawing child this name, so the child can be found by name.
const char* const qrNodeChildName = "_@@_qr_node_name_@@_";

namespace {

// Capture state, main thread only but for captureFailure, which the I/O thread writes before the
// completion reads it.
CustomCommand captureCommand;
EventListenerCustom* captureListener = nullptr;
// The request that waits for its frame; the command takes it out before it runs, so that a callback
// may make the next request at once.
struct CaptureRequest {
    QrNode::CaptureCallback callback;
    std::string fileName;
    Rect rect;
};
// Holds at most one request, from captureScreenWithArea until the command runs.
CaptureRequest pendingCapture;
// True from a successful clip until the write's main-thread completion; a capture whose command
// runs meanwhile fails at once with callback(false, empty).
bool captureBusy = false;
// Of the last image saved: 0 once written, else why not (Image::saveToFileOrWhyNot).
std::atomic<int> captureFailure{0};

// The rectangle in whole pixels, clipped to the frame; false when nothing of it lies in the frame.
bool clipToFrame(const Rect& rect, int* x, int* y, int* width, int* height) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return false;
    const Size frame = view->getFrameSize();
    // The frame size is rounded to whole pixels and kept as double, so the comparisons below need
    // no int conversion.
    const double frameWidth = static_cast<double>(std::lround(frame.width));
    const double frameHeight = static_cast<double>(std::lround(frame.height));
    // Non-finite coordinates are refused here, because trunc would pass them through.
    if (!std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) || !std::isfinite(rect.size.width) ||
        !std::isfinite(rect.size.height))
        return false;
    // Each edge truncates toward zero. For example, rect (-10.7, 5.2, 100.9, 50) on an 80x60 frame
    // gives left -10, bottom 5, right 90 and top 55, which clip to x 0, y 5, width 80, height 50.
    const double left = std::trunc(static_cast<double>(rect.origin.x));
    const double bottom = std::trunc(static_cast<double>(rect.origin.y));
    const double right = left + std::trunc(static_cast<double>(rect.size.width));
    const double top = bottom + std::trunc(static_cast<double>(rect.size.height));
    // A width or height that truncates to 0 or less leaves nothing to read.
    if (!(right > left) || !(top > bottom)) return false;
    const double clippedLeft = std::max(left, 0.0), clippedBottom = std::max(bottom, 0.0);
    const double clippedRight = std::min(right, frameWidth), clippedTop = std::min(top, frameHeight);
    if (!(clippedRight > clippedLeft) || !(clippedTop > clippedBottom)) return false;
    *x = static_cast<int>(clippedLeft);
    *y = static_cast<int>(clippedBottom);
    *width = static_cast<int>(clippedRight - clippedLeft);
    *height = static_cast<int>(clippedTop - clippedBottom);
    return true;
}

// The body of captureCommand, run right after a frame has been drawn.
void readScreenAreaToFile(QrNode::CaptureCallback callback, const std::string& fileName, const Rect& rect) {
    int x = 0, y = 0, w = 0, h = 0;
    if (captureBusy || !clipToFrame(rect, &x, &y, &w, &h)) {
        if (callback) callback(false, std::string());
        return;
    }
    captureBusy = true;
    // Four bytes per pixel, matching the 8 bits per component, not premultiplied, that
    // initWithRawData is given below.
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    const size_t bytes = rowBytes * static_cast<size_t>(h);
    std::vector<uint8_t> read(bytes);
    Image* image = nullptr;
    if (readPixels(x, y, w, h, read.data())) {
        // Read-back rows come bottom first; the image wants the top row first.
        std::vector<uint8_t> topFirst(bytes);
        // Row r of the read goes to row h-1-r; with h = 3, rows 0, 1 and 2 land at 2, 1 and 0.
        for (int r = 0; r < h; ++r)
            std::memcpy(topFirst.data() + static_cast<size_t>(h - 1 - r) * rowBytes, read.data() + r * rowBytes,
                        rowBytes);
        image = new Image;
        if (!image->initWithRawData(topFirst.data(), static_cast<ssize_t>(bytes), w, h, 8, false)) {
            image->release();
            image = nullptr;
        }
    }
    // A failed read and a refused image both end here, clearing the busy flag before the failure
    // callback.
    if (!image) {
        captureBusy = false;
        if (callback) callback(false, std::string());
        return;
    }
    FileUtils* files = FileUtils::getInstance();
    // A relative name resolves under the writable path, and that resolved path is what the
    // callback receives.
    const std::string fullPath = files->isAbsolutePath(fileName) ? fileName : files->getWritablePath() + fileName;
    // The I/O thread only reads the image; it is given up on the main thread.
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::TASK_IO,
        [callback, fullPath, image](void*) {
            // This completion runs after the save task, so the image is released only once the I/O
            // thread is done with it.
            image->release();
            // The task stores its result before this completion runs, so the load sees this
            // write's outcome.
            const int failure = captureFailure.load();
            if (failure != 0)
                cocos2d::log("captureScreenWithArea: could not write %s: %s", fullPath.c_str(),
                             Image::describeSaveFailure(failure));
            // A file that was not written is never named.
            if (callback) callback(failure == 0, failure == 0 ? fullPath : std::string());
            captureBusy = false;
        },
        nullptr,
        [image, fullPath] { captureFailure.store(image->saveToFileOrWhyNot(fullPath, true)); });
}

void runPendingCapture() {
    // The request is moved out and pendingCapture reset before the call, so pendingCapture is
    // empty while the callback runs and a new request can fill it.
    CaptureRequest request = std::move(pendingCapture);
    pendingCapture = CaptureRequest();
    readScreenAreaToFile(std::move(request.callback), request.fileName, request.rect);
}

} // namespace

QrNode* QrNode::create(const std::string& text, const int& size, const int& moduleSize, const int& level,
                       const int& version, const bool& autoExtent, const int& mask) {
    auto* node = new QrNode;
    if (!node->init(text, size, moduleSize, level, version, autoExtent, mask)) {
        // Not yet autoreleased, so a node that fails init is deleted directly.
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool QrNode::init(const std::string& qrText, const int& qrSize, const int& qrModuleSize, const int& level,
                  const int& version, const bool& autoExtent, const int& mask) {
    text = qrText;
    moduleSize = qrModuleSize;
    size = qrSize;
    // The sizes are checked here before encoding; encodeData checks level, version and mask
    // itself.
    if (moduleSize <= 0 || size <= 0) return false;
    if (!encoder.encodeData(level, version, autoExtent, mask, text.c_str(), 0)) return false;
    // The symbol plus a one-module border on each side; version 1 (21 modules) with moduleSize 4
    // gives 92. It is computed in long long so that a huge moduleSize is refused instead of
    // overflowing.
    const long long extent = static_cast<long long>(encoder.getSymbolSize() + 2) * moduleSize;
    if (extent > INT_MAX) return false;
    drawExtent = static_cast<int>(extent);
    DrawNode* drawing = createDrawNode();
    // The scale maps the drawn extent onto size; 92 drawn units at size 184 give a scale of 2.
    scale = static_cast<float>(size) / static_cast<float>(drawExtent);
    setScale(scale);
    const float side = static_cast<float>(drawExtent) * scale;
    setContentSize(Size(side, side));
    addChild(drawing);
    drawing->setName(qrNodeChildName);
    // After the Y flip, the drawing spans from drawExtent/2 down to -drawExtent/2 and from
    // -drawExtent/2 to drawExtent/2 across, so it is centred on the node's origin.
    drawing->setPosition(static_cast<float>(drawExtent) * -0.5f, static_cast<float>(drawExtent) * 0.5f);
    return true;
}

QrNode::~QrNode() = default;

DrawNode* QrNode::createDrawNode() const {
    DrawNode* drawing = DrawNode::create(2.0f);
    const int n = encoder.getSymbolSize();
    const float m = static_cast<float>(moduleSize);
    const Color4F dark(0, 0, 0, 1), light(1, 1, 1, 1);
    // Module (x, y) fills the cell one module in from each edge, which leaves room for the border.
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            drawing->drawSolidRect(Vec2((x + 1) * m, (y + 1) * m), Vec2((x + 2) * m, (y + 2) * m),
                                   encoder.isDark(x, y) ? dark : light);
    const float outer = (n + 2) * m;
    // Four light strips, each one module wide, fill the border: bottom, left, right and top in
    // drawing coordinates.
    drawing->drawSolidRect(Vec2(0, 0), Vec2(outer, m), light);
    drawing->drawSolidRect(Vec2(0, 0), Vec2(m, outer), light);
    drawing->drawSolidRect(Vec2((n + 1) * m, 0), Vec2(outer, outer), light);
    drawing->drawSolidRect(Vec2(0, (n + 1) * m), Vec2(outer, outer), light);
    // Flipping Y puts encoder row 0 at the top on screen.
    drawing->setScaleY(-1);
    return drawing;
}

bool QrNode::saveQrToFile(const std::string& fileName, SaveCallback callback) {
    const Size content = getContentSize();
    DrawNode* drawing = createDrawNode();
    Node* holder = Node::create();
    holder->addChild(drawing);
    // Flipped, the drawing covers 0 .. drawExtent upwards once moved up by it.
    drawing->setPositionY(static_cast<float>(drawExtent));
    // The holder carries the scale because it is drawn alone into the texture, outside this node.
    holder->setScale(scale);
    // The texture is sized to the content size, truncated to whole pixels.
    RenderTexture* target = RenderTexture::create(static_cast<int>(content.width), static_cast<int>(content.height));
    if (!target) return false;
    // Retained so the texture outlives this call until the save callback releases it; it is
    // released at once if the save never starts.
    target->retain();
    Renderer* renderer = Director::getInstance()->getRenderer();
    target->beginWithClear(0, 0, 0, 0);
    // The holder is visited directly with an identity transform and then rendered, so the texture
    // holds the drawing before the save begins.
    holder->visit(renderer, AffineTransform::IDENTITY);
    target->end();
    renderer->render();
    const bool started =
        target->saveToFile(fileName, true, [callback](RenderTexture* written, const std::string& fullPath) {
            if (callback) callback(fullPath);
            written->release();
        });
    if (!started) target->release();
    return started;
}

bool QrNode::captureScreenWithArea(CaptureCallback callback, const std::string& fileName, const Rect& rect) {
    // A non-null listener means a request is already waiting for its frame, so this one is
    // dropped.
    if (captureListener) return false;
    // A global Z order of FLT_MAX sorts the command after everything else drawn in that render
    // pass.
    captureCommand.init(FLT_MAX);
    if (!captureCommand.func) captureCommand.func = runPendingCapture;
    pendingCapture = CaptureRequest{std::move(callback), fileName, rect};
    Director* director = Director::getInstance();
    captureListener =
        director->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_DRAW, [](EventCustom*) {
            Director* current = Director::getInstance();
            current->getEventDispatcher()->removeEventListener(captureListener);
            captureListener = nullptr;
            current->getRenderer()->addCommand(&captureCommand);
            current->getRenderer()->render();
        });
    return true;
}
