/*
 * Renders nodes offscreen, checks the resulting pixels, and drives RenderTexture saves through the
 * renderer's queue and the task pool's I/O thread. Most tests draw with renderNode, which visits a
 * node inside a freshly cleared RenderTexture and runs the renderer; they then read the target's
 * pixels through pixelAt or pixelFromBottom. Saves follow a fixed order: saveToFile only queues
 * work, render runs it, waitIdle lets the I/O thread write, and runPostedFunctions delivers the
 * callback on this thread. The fixture points the writable path at a temporary folder for each
 * test and restores it afterwards.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "2d/DrawNode.h"
#include "2d/RenderTexture.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "RenderTestSupport.h"
#include "TestDir.h"
#include "base/AsyncTaskPool.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/CustomCommand.h"
#include "renderer/ReadPixels.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

using namespace cocos2d;

namespace {

// Transparent black, the colour renderNode clears every target to, so untouched pixels read as
// this.
const Rgba kNone{0, 0, 0, 0};
const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kGreen{0, 255, 0, 255};

// The Director's renderer: every visit queues into it and every render call drains it.
Renderer* renderer() {
    return Director::getInstance()->getRenderer();
}

// Runs the queue, lets the I/O thread finish and runs the completions it posted.
void renderAndFinishSaves() {
    // Each step needs the one before: render hands the write to the I/O thread, waitIdle waits for
    // it, and only then has the completion been posted for runPostedFunctions to run here.
    renderer()->render();
    AsyncTaskPool::getInstance()->waitIdle();
    Director::getInstance()->getScheduler()->runPostedFunctions();
}

// Draws the node into a fresh render texture cleared to transparent and runs the queue.
RenderTexture* renderNode(Node* node, int width, int height) {
    // Commands queued by visit between beginWithClear and end draw into this target; the identity
    // transform puts node points straight onto the target's pixels.
    RenderTexture* target = RenderTexture::create(width, height);
    target->beginWithClear(0, 0, 0, 0);
    node->visit(renderer(), AffineTransform::IDENTITY);
    target->end();
    renderer()->render();
    return target;
}

// A texture of w x h texels from RGBA bytes.
Texture2D* makeTexture(const std::vector<uint8_t>& rgba, int w, int h) {
    auto* texture = new Texture2D;
    texture->initWithData(rgba.data(), static_cast<ssize_t>(rgba.size()), Texture2D::PixelFormat::RGBA8888, w,
                          h, Size(static_cast<float>(w), static_cast<float>(h)));
    // The pool takes the texture; TearDown clears it after each test.
    texture->autorelease();
    return texture;
}

class NodeRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The old writable path is kept and the test's folder put in its place, so relative save
        // names land there; TearDown restores the old path before clearing the autorelease pool.
        _previousWritablePath = FileUtils::getInstance()->getWritablePath();
        FileUtils::getInstance()->setWritablePath(_folder.path() + "/");
    }
    void TearDown() override {
        FileUtils::getInstance()->setWritablePath(_previousWritablePath);
        AutoreleasePool::getInstance()->clear();
    }

    TestDir _folder;
    std::string _previousWritablePath;
};

// Saving writes on the task pool's I/O thread, so these run again under ThreadSanitizer.
using RenderTextureSaveThreadedTest = NodeRenderTest;

} // namespace

TEST_F(RenderTextureSaveThreadedTest, DrawNodeRectangleSavedToPngReadsBackWithTheRightPixels) {
    DrawNode* drawNode = DrawNode::create();
    drawNode->drawSolidRect(Vec2(2, 3), Vec2(7, 5), Color4F(0, 1, 0, 1));
    // The rectangle covers x 2 to 6 and y 3 to 4, 5 * 2 = 10 pixels of a 10 x 8 target.
    RenderTexture* target = renderNode(drawNode, 10, 8);

    std::string savedPath;
    int calls = 0;
    // The callback receives the target and the full path, the relative name joined to the writable
    // folder.
    ASSERT_TRUE(target->saveToFile("rect.png", true, [&](RenderTexture* rt, const std::string& path) {
        EXPECT_EQ(rt, target);
        savedPath = path;
        ++calls;
    }));
    // One save at a time.
    EXPECT_FALSE(target->saveToFile("again.png", true, nullptr));
    EXPECT_EQ(calls, 0); // written when the renderer next runs its queue
    renderAndFinishSaves();
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(savedPath, _folder.file("rect.png"));

    Image image;
    ASSERT_TRUE(image.initWithImageFile(savedPath));
    ASSERT_EQ(image.getWidth(), 10);
    ASSERT_EQ(image.getHeight(), 8);
    ASSERT_TRUE(image.hasAlpha());
    int green = 0;
    for (int row = 0; row < 8; ++row) {
        for (int x = 0; x < 10; ++x) {
            const unsigned char* p = image.getData() + (row * 10 + x) * 4;
            const Rgba pixel{p[0], p[1], p[2], p[3]};
            // Image rows run top first: points y 3 and 4 are rows 4 and 3.
            const bool inside = x >= 2 && x < 7 && (row == 3 || row == 4);
            EXPECT_EQ(pixel, inside ? kGreen : kNone) << x << "," << row;
            green += inside;
        }
    }
    // Exactly the 10 rectangle pixels are green; every other pixel stays transparent.
    EXPECT_EQ(green, 10);
}

TEST_F(RenderTextureSaveThreadedTest, SaveToFileTakesAbsolutePathsAndJpegAndRefusesOtherNames) {
    DrawNode* drawNode = DrawNode::create();
    drawNode->drawSolidRect(Vec2(0, 0), Vec2(8, 8), Color4F(1, 0, 0, 1));
    RenderTexture* target = renderNode(drawNode, 8, 8);
    // An unknown extension is refused at once.
    EXPECT_FALSE(target->saveToFile("picture.bmp"));

    std::string savedPath;
    // An absolute path is used unchanged and is what the callback reports.
    const std::string absolute = _folder.file("sub.jpg");
    ASSERT_TRUE(target->saveToFile(absolute, true,
                                   [&](RenderTexture*, const std::string& path) { savedPath = path; }));
    renderAndFinishSaves();
    EXPECT_EQ(savedPath, absolute);
    Image image;
    ASSERT_TRUE(image.initWithImageFile(absolute));
    EXPECT_EQ(image.getFileType(), Image::Format::JPG);
    // Centre pixel (4, 4) at three bytes a pixel, since JPEG holds no alpha; within 4 of 255
    // allows for JPEG's loss.
    EXPECT_NEAR(image.getData()[(4 * 8 + 4) * 3], 255, 4);
}

TEST_F(RenderTextureSaveThreadedTest, FailedWriteIsAnsweredWithAnEmptyPathAndLoggedWithWhy) {
    DrawNode* drawNode = DrawNode::create();
    drawNode->drawSolidRect(Vec2(0, 0), Vec2(4, 4), Color4F(1, 0, 0, 1));
    RenderTexture* target = renderNode(drawNode, 4, 4);
    // A directory named taken.png makes the third write fail.
    std::filesystem::create_directory(std::filesystem::u8path(_folder.file("taken.png"))); // in the way
    const struct {
        std::string name;
        std::string reason; // empty: the system's own words, not pinned here
    } cases[] = {{_folder.file("missing/folder/x.png"), std::strerror(ENOENT)},
                 {_folder.file("missing/folder/x.jpg"), std::strerror(ENOENT)},
                 {_folder.file("taken.png"), ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // It starts non-empty, so a call with an empty path can be told apart from no call at all.
        std::string answered = "(not called)";
        int calls = 0;
        // The save is accepted when queued; the failure only shows once the write runs.
        ASSERT_TRUE(target->saveToFile(c.name, true, [&](RenderTexture* rt, const std::string& path) {
            EXPECT_EQ(rt, target);
            answered = path;
            ++calls;
        }));
        testing::internal::CaptureStdout();
        renderAndFinishSaves();
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(answered, "") << "a file that was not written is never reported";
        // For taken.png the reason is empty, so only the text up to the colon is required.
        const std::string line = "RenderTexture: could not write " + c.name + ": " + c.reason;
        EXPECT_NE(output.find(line), std::string::npos) << output;
        // The line must not end with an empty reason, which would leave ": " right before the
        // newline.
        EXPECT_EQ(output.find(c.name + ": \n"), std::string::npos) << "the line says why: " << output;
    }
}

TEST_F(NodeRenderTest, RotatedScaledSpriteHitsTheExpectedPixels) {
    // 2 x 1 texels: red then blue.
    Texture2D* texture = makeTexture({255, 0, 0, 255, 0, 0, 255, 255}, 2, 1);
    Sprite* sprite = Sprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize() == Size(2, 1));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    sprite->setPosition(10, 10);
    // Scale 4 turns the 2 x 1 content into 8 x 4 points around the anchor at (10, 10).
    sprite->setScale(4);
    sprite->setRotation(90); // clockwise: the texture's left side ends up on top

    RenderTexture* target = renderNode(sprite, 20, 20);
    const FrameBuffer& pixels = target->getTexture()->getPixels();
    // The quad is 8 x 4 points turned upright: x 8..12, y 6..14; red above y 10.
    EXPECT_EQ(pixelFromBottom(pixels, 9, 13), kRed);
    EXPECT_EQ(pixelFromBottom(pixels, 11, 10), kRed);
    EXPECT_EQ(pixelFromBottom(pixels, 8, 9), kBlue);
    EXPECT_EQ(pixelFromBottom(pixels, 11, 6), kBlue);
    // Just outside each of the four edges nothing is drawn.
    EXPECT_EQ(pixelFromBottom(pixels, 7, 10), kNone);
    EXPECT_EQ(pixelFromBottom(pixels, 12, 10), kNone);
    EXPECT_EQ(pixelFromBottom(pixels, 10, 14), kNone);
    EXPECT_EQ(pixelFromBottom(pixels, 10, 5), kNone);
    int covered = 0;
    for (int row = 0; row < 20; ++row) {
        for (int x = 0; x < 20; ++x) {
            covered += pixelAt(pixels, x, row) != kNone;
        }
    }
    // 4 * 8 = 32 covered pixels: the quad's area, with nothing spilling past its edges.
    EXPECT_EQ(covered, 4 * 8);
}

TEST_F(NodeRenderTest, SpriteFlipsTintAndFramesPickTheirTexels) {
    // 2 x 2 texels, top row red green, bottom row blue white.
    Texture2D* texture =
        makeTexture({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, 2, 2);

    Sprite* flipped = Sprite::createWithTexture(texture);
    flipped->setAnchorPoint(Vec2(0, 0));
    // Flipping X swaps the columns of each texel row: red green becomes green red, and blue white
    // becomes white blue.
    flipped->setFlippedX(true);
    const FrameBuffer& a = renderNode(flipped, 2, 2)->getTexture()->getPixels();
    EXPECT_EQ(pixelAt(a, 0, 0), kGreen);
    EXPECT_EQ(pixelAt(a, 1, 1), kBlue);

    flipped->setFlippedX(false);
    // Flipping Y swaps the rows instead, putting blue white on top.
    flipped->setFlippedY(true);
    const FrameBuffer& b = renderNode(flipped, 2, 2)->getTexture()->getPixels();
    EXPECT_EQ(pixelAt(b, 0, 0), kBlue);
    EXPECT_EQ(pixelAt(b, 1, 0), (Rgba{255, 255, 255, 255}));

    // A frame on the bottom-right texel, tinted red at half opacity, over transparent.
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(1, 1, 1, 1));
    ASSERT_EQ(frame->getTexture(), texture);
    Sprite* tinted = Sprite::createWithSpriteFrame(frame);
    EXPECT_TRUE(tinted->getContentSize() == Size(1, 1));
    tinted->setAnchorPoint(Vec2(0, 0));
    tinted->setColor(Color3B(255, 0, 0));
    tinted->setOpacity(128);
    const FrameBuffer& c = renderNode(tinted, 1, 1)->getTexture()->getPixels();
    // The white texel multiplied by the red colour gives pure red, and opacity 128 becomes alpha
    // 128 over the transparent clear.
    EXPECT_EQ(pixelAt(c, 0, 0), (Rgba{255, 0, 0, 128}));

    // No texture: a solid rectangle of the colour.
    Sprite* plain = Sprite::create();
    // The texture rect alone sets the 2 x 1 size; with no texture the sprite fills it with its
    // colour.
    plain->setTextureRect(Rect(0, 0, 2, 1));
    plain->setAnchorPoint(Vec2(0, 0));
    plain->setColor(Color3B(0, 0, 255));
    const FrameBuffer& d = renderNode(plain, 2, 2)->getTexture()->getPixels();
    // Only the bottom row of the 2 x 2 target is covered.
    EXPECT_EQ(pixelFromBottom(d, 1, 0), kBlue);
    EXPECT_EQ(pixelFromBottom(d, 1, 1), kNone);

    // A null texture gives no sprite and no frame.
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 1, 1)), nullptr);
}

TEST_F(NodeRenderTest, DrawNodeShapesBlendInOrderWithTheNodeOpacity) {
    DrawNode* drawNode = DrawNode::create();
    // The default line width; the drawLine below relies on it for its 2-pixel thickness.
    EXPECT_FLOAT_EQ(drawNode->getLineWidth(), 2.0f);
    drawNode->drawSolidRect(Vec2(0, 0), Vec2(10, 10), Color4F(0, 0, 1, 1));
    // Half-alpha red over opaque blue on the left half gives red about 255 * 0.5 = 128 and blue
    // about 127, checked to within 1 below.
    drawNode->drawSolidRect(Vec2(0, 0), Vec2(5, 10), Color4F(1, 0, 0, 0.5f));
    const Vec2 triangle[3] = {Vec2(6, 1), Vec2(9, 1), Vec2(9, 4)};
    drawNode->drawSolidPoly(triangle, 3, Color4F(0, 1, 0, 1));
    drawNode->drawDot(Vec2(7, 7), 2, Color4F(1, 1, 1, 1));
    drawNode->drawLine(Vec2(0, 9), Vec2(4, 9), Color4F(0, 1, 0, 1)); // 2 wide: y 8..10
    const FrameBuffer& pixels = renderNode(drawNode, 10, 10)->getTexture()->getPixels();
    EXPECT_TRUE(near(pixelFromBottom(pixels, 2, 2), Rgba{128, 0, 127, 255}, 1));
    EXPECT_EQ(pixelFromBottom(pixels, 8, 2), kGreen);
    // The diagonal y = x - 5 is at 1.5 at this pixel's centre x 6.5, below its centre y 3.5, so
    // the pixel lies outside the triangle.
    EXPECT_EQ(pixelFromBottom(pixels, 6, 3), kBlue); // above the triangle's diagonal
    EXPECT_EQ(pixelFromBottom(pixels, 7, 7), (Rgba{255, 255, 255, 255}));
    // The line is drawn last, so it covers the blended left half in opaque green.
    EXPECT_EQ(pixelFromBottom(pixels, 2, 8), kGreen);
    EXPECT_EQ(pixelFromBottom(pixels, 2, 9), kGreen);

    // Half the node's opacity halves every shape's alpha; clear empties the list.
    drawNode->clear();
    drawNode->drawSolidRect(Vec2(0, 0), Vec2(10, 10), Color4F(0, 0, 1, 1));
    // Opacity 128 scales the shape's alpha of 1 to 128, while its colour stays 255.
    drawNode->setOpacity(128);
    const FrameBuffer& half = renderNode(drawNode, 10, 10)->getTexture()->getPixels();
    EXPECT_EQ(pixelFromBottom(half, 5, 5), (Rgba{0, 0, 255, 128}));
    drawNode->clear();
    // After clear the node draws nothing at all.
    const FrameBuffer& none = renderNode(drawNode, 10, 10)->getTexture()->getPixels();
    EXPECT_EQ(pixelFromBottom(none, 5, 5), kNone);
}

TEST_F(NodeRenderTest, ReadPixelsReadsTheCurrentTargetBottomUp) {
    DrawNode* drawNode = DrawNode::create();
    drawNode->drawSolidRect(Vec2(0, 0), Vec2(4, 1), Color4F(1, 0, 0, 1)); // bottom row
    drawNode->drawSolidRect(Vec2(0, 1), Vec2(4, 2), Color4F(0, 0, 1, 1)); // top row
    RenderTexture* target = RenderTexture::create(4, 2);
    std::vector<uint8_t> out(4 * 2 * 4, 0xAB);
    bool read = false;
    CustomCommand readBack;
    readBack.init(0);
    readBack.func = [&] { read = readPixels(0, 0, 4, 2, out.data()); };
    target->beginWithClear(0, 0, 0, 0);
    drawNode->visit(renderer(), AffineTransform::IDENTITY);
    // Queued after the node's commands and before end, the read runs while the target is bound and
    // already drawn.
    renderer()->addCommand(&readBack);
    target->end();
    renderer()->render();
    ASSERT_TRUE(read);
    EXPECT_EQ((Rgba{out[0], out[1], out[2], out[3]}), kRed);      // first row read: the bottom
    // Each row is 4 pixels * 4 bytes = 16 bytes, so index 16 starts the second row.
    EXPECT_EQ((Rgba{out[16], out[17], out[18], out[19]}), kBlue); // second: the top

    // newImage gives the content top row first.
    Image* image = target->newImage();
    EXPECT_EQ((Rgba{image->getData()[0], image->getData()[1], image->getData()[2], image->getData()[3]}),
              kBlue);
    image->release();
    // A zero side gives no render texture.
    EXPECT_EQ(RenderTexture::create(0, 5), nullptr);
}

TEST_F(NodeRenderTest, RenderTextureShowsItsContentThroughItsSprite) {
    RenderTexture* content = RenderTexture::create(2, 2);
    content->clear(1, 0, 0, 1);
    // Running the queue makes the red clear take effect before the content is drawn into the other
    // target.
    renderer()->render();
    // The 2 x 2 content centred at (5, 5) covers pixels 4 and 5 on each axis; 3 and 6 lie outside.
    content->setPosition(5, 5); // centred on its position
    const FrameBuffer& pixels = renderNode(content, 10, 10)->getTexture()->getPixels();
    EXPECT_EQ(pixelFromBottom(pixels, 4, 4), kRed);
    EXPECT_EQ(pixelFromBottom(pixels, 5, 5), kRed);
    EXPECT_EQ(pixelFromBottom(pixels, 3, 4), kNone);
    EXPECT_EQ(pixelFromBottom(pixels, 6, 5), kNone);
}

TEST_F(NodeRenderTest, TextureCacheLoadsEachFileOnceAndForgetsOnRequest) {
    const std::vector<unsigned char> rgba = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
    Image source;
    ASSERT_TRUE(source.initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 3, 1, 8));
    const std::string path = _folder.file("strip.png");
    ASSERT_TRUE(source.saveToFile(path, false));

    TextureCache* cache = Director::getInstance()->getTextureCache();
    // The first call loads the file; later calls with the same path return the same texture.
    Texture2D* first = cache->addImage(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache->addImage(path), first);
    EXPECT_EQ(cache->getTextureForKey(path), first);
    EXPECT_EQ(first->getPixelsWide(), 3);

    Sprite* sprite = Sprite::create(path);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), first);
    EXPECT_TRUE(sprite->getContentSize() == Size(3, 1));

    // Removal drops only the cache's entry.
    cache->removeTextureForKey(path);
    EXPECT_EQ(cache->getTextureForKey(path), nullptr);
    // The sprite keeps its own reference.
    EXPECT_EQ(pixelAt(sprite->getTexture()->getPixels(), 2, 0), (Rgba{70, 80, 90, 255}));
    // Loading after removal succeeds again.
    Texture2D* second = cache->addImage(path);
    EXPECT_NE(second, nullptr);
    // A missing file gives no texture and no sprite.
    EXPECT_EQ(cache->addImage(_folder.file("missing.png")), nullptr);
    EXPECT_EQ(Sprite::create(_folder.file("missing.png")), nullptr);
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureForKey(path), nullptr);
}
