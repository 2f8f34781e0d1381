#include <vector>

#include <gtest/gtest.h>

#include "2d/DrawNode.h"
#include "2d/Scene.h"
#include "RenderTestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "platform/GLViewImpl.h"
#include "renderer/ReadPixels.h"

using namespace cocos2d;

// The capture path: after the Director has drawn a frame into the view's frame buffer, a listener of
// the after-draw event reads the frame back bottom-up.
TEST(FrameCaptureTest, AfterDrawListenerReadsTheFrameJustDrawn) {
    Director* director = Director::getInstance();
    GLViewImpl* view = GLViewImpl::createWithRect("capture", Rect(0, 0, 6, 4));
    ASSERT_NE(view, nullptr);
    director->setOpenGLView(view);
    Scene* scene = Scene::create();
    DrawNode* drawNode = DrawNode::create();
    drawNode->drawSolidRect(Vec2(0, 0), Vec2(6, 1), Color4F(1, 0, 0, 1)); // the bottom row
    scene->addChild(drawNode);
    director->runWithScene(scene);

    std::vector<uint8_t> pixels(6 * 4 * 4, 0xAB);
    bool read = false;
    EventListenerCustom* listener = director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_DRAW, [&](EventCustom*) { read = readPixels(0, 0, 6, 4, pixels.data()); });
    director->mainLoop();
    director->getEventDispatcher()->removeEventListener(listener);

    ASSERT_TRUE(read);
    // First row read is the bottom one (red); the next is the black clear colour.
    EXPECT_EQ((Rgba{pixels[0], pixels[1], pixels[2], pixels[3]}), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ((Rgba{pixels[20], pixels[21], pixels[22], pixels[23]}), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ((Rgba{pixels[24], pixels[25], pixels[26], pixels[27]}), (Rgba{0, 0, 0, 255}));
    // Outside a frame there is no target to read.
    EXPECT_FALSE(readPixels(0, 0, 1, 1, pixels.data()));
    director->setOpenGLView(nullptr);
    AutoreleasePool::getInstance()->clear();
}
