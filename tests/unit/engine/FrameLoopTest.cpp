#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/CallFunc.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Ref.h"
#include "base/Scheduler.h"
#include "platform/GLView.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"

using namespace cocos2d;

namespace {

// What one frame did, in order; recording stops when the pointer is null.
std::vector<std::string>* s_steps = nullptr;

void record(const char* step) {
    if (s_steps) {
        s_steps->push_back(step);
    }
}

// A view that reports its window events and presents.
class RecordingView : public GLView {
  public:
    RecordingView() { setFrameSize(8, 8); }
    void pollEvents() override { record("poll events"); }
    void swapBuffers() override { record("present"); }
    bool windowShouldClose() const override { return false; }
    void end() override {}
};

// A node that reports its visit and, through a command, its draw.
class RecordingNode : public Node {
  public:
    RecordingNode() {
        _command.func = [] { record("draw"); };
    }
    void draw(Renderer* renderer, const AffineTransform&) override {
        record("visit");
        renderer->addCommand(&_command);
    }

  private:
    CustomCommand _command;
};

// Reports when the autorelease pool lets it go.
class Released : public Ref {
  public:
    ~Released() override { record("drain"); }
};

int s_timerTarget;

} // namespace

TEST(FrameLoopTest, OneFrameRunsItsStepsInOrder) {
    Director* director = Director::getInstance();
    auto* view = new RecordingView;
    director->setOpenGLView(view);
    view->release();

    auto* node = new RecordingNode;
    node->autorelease();
    Scene* scene = Scene::create();
    scene->addChild(node);
    if (director->getRunningScene()) {
        director->replaceScene(scene); // switches with the next frame
        director->mainLoop();
    } else {
        director->runWithScene(scene);
    }
    node->runAction(CallFunc::create([] { record("actions"); }));

    director->getScheduler()->schedule(
        [](float) {
            record("schedules");
            (new Released)->autorelease();
        },
        &s_timerTarget, 0.0f, false, "frame-loop-order");
    director->getScheduler()->performFunctionInCocosThread([] { record("posted functions"); });
    EventListenerCustom* afterDraw = director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_DRAW, [](EventCustom*) { record("after draw"); });

    std::vector<std::string> steps;
    s_steps = &steps;
    director->mainLoop();
    s_steps = nullptr;
    EXPECT_EQ(steps, (std::vector<std::string>{"poll events", "schedules", "posted functions", "actions",
                                               "visit", "draw", "after draw", "present", "drain"}));

    director->getScheduler()->unschedule("frame-loop-order", &s_timerTarget);
    director->getEventDispatcher()->removeEventListener(afterDraw);
    // The scene leaves with the next frame; later tests find an empty one and no view.
    director->replaceScene(Scene::create());
    director->mainLoop();
    director->setOpenGLView(nullptr);
}
