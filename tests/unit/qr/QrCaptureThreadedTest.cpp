// Screen capture: the saved picture holds the pixels the scene drew; one request waits for its
// frame at a time, and a request that runs while the previous picture is being saved is answered
// false at once. The saving runs on the task pool's I/O thread (ThreadSanitizer runs these too).
#include <cerrno>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "2d/DrawNode.h"
#include "QrNode.h"
#include "QrTestSupport.h"

using namespace cocos2d;

namespace {

struct Answer {
    int calls = 0;
    bool success = false;
    std::string path;
};

QrNode::CaptureCallback recordInto(Answer* answer) {
    return [answer](bool success, const std::string& path) {
        ++answer->calls;
        answer->success = success;
        answer->path = path;
    };
}

// Holds the I/O thread until opened, so that a save is known to be still running. The task shares
// the gate's state, which may outlive the gate object.
class IoGate {
  public:
    IoGate() : state(std::make_shared<State>()) {
        AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO, [state = state] {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->wake.wait(lock, [&] { return state->open; });
        });
    }
    ~IoGate() {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->open = true;
        }
        state->wake.notify_all();
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        bool open = false;
    };
    std::shared_ptr<State> state;
};

// Colour the scene below draws at pixel (x, y) counted from the bottom-left of the 64 x 48 frame.
std::vector<int> drawnColour(int x, int y) {
    if (x >= 10 && x < 20 && y >= 30 && y < 35) return {255, 255, 255};
    if (y >= 24) return {0, 0, 255};
    return x < 32 ? std::vector<int>{255, 0, 0} : std::vector<int>{0, 255, 0};
}

} // namespace

class QrCaptureThreadedTest : public QrEngineTest {
  protected:
    void SetUp() override {
        FileUtils::getInstance()->setWritablePath(folder.path() + "/");
        openView(64, 48);
        DrawNode* drawing = DrawNode::create();
        drawing->drawSolidRect(Vec2(0, 0), Vec2(32, 24), Color4F(1, 0, 0, 1));
        drawing->drawSolidRect(Vec2(32, 0), Vec2(64, 24), Color4F(0, 1, 0, 1));
        drawing->drawSolidRect(Vec2(0, 24), Vec2(64, 48), Color4F(0, 0, 1, 1));
        drawing->drawSolidRect(Vec2(10, 30), Vec2(20, 35), Color4F(1, 1, 1, 1));
        scene->addChild(drawing);
    }

    // The picture must be the frame's pixels from (x, y) up, width x height, top row first.
    void expectArea(const std::string& path, int x, int y, int width, int height) {
        PngPicture picture;
        ASSERT_TRUE(readPng(path, &picture));
        ASSERT_EQ(picture.width, width);
        ASSERT_EQ(picture.height, height);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                const unsigned char* p = picture.pixel(column, row);
                const std::vector<int> expected = drawnColour(x + column, y + height - 1 - row);
                ASSERT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
                          (std::vector<int>{expected[0], expected[1], expected[2], 255}))
                    << column << "," << row;
            }
    }
};

TEST_F(QrCaptureThreadedTest, CapturedAreaHoldsThePixelsDrawn) {
    Answer answer;
    QrNode::captureScreenWithArea(recordInto(&answer), "area.png", Rect(8, 4, 40, 33));
    EXPECT_EQ(answer.calls, 0); // nothing before the frame
    ASSERT_TRUE(runFramesUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.success);
    EXPECT_EQ(answer.path, folder.file("area.png"));
    expectArea(answer.path, 8, 4, 40, 33);

    // An absolute name is used unchanged; fractions are cut off.
    Answer absolute;
    const std::string path = folder.file("whole.png");
    QrNode::captureScreenWithArea(recordInto(&absolute), path, Rect(0.7f, 0.2f, 64.9f, 48.5f));
    ASSERT_TRUE(runFramesUntil([&] { return absolute.calls > 0; }));
    EXPECT_TRUE(absolute.success);
    EXPECT_EQ(absolute.path, path);
    expectArea(path, 0, 0, 64, 48);
}

TEST_F(QrCaptureThreadedTest, SecondRequestWithinAFrameIsDropped) {
    Answer first, second;
    EXPECT_TRUE(QrNode::captureScreenWithArea(recordInto(&first), "first.png", Rect(0, 0, 8, 8)));
    EXPECT_FALSE(QrNode::captureScreenWithArea(recordInto(&second), "second.png", Rect(0, 0, 8, 8)))
        << "the caller learns that this callback will never be called";
    ASSERT_TRUE(runFramesUntil([&] { return first.calls > 0; }));
    frames(3);
    EXPECT_EQ(first.calls, 1);
    EXPECT_TRUE(first.success);
    EXPECT_EQ(second.calls, 0);
}

TEST_F(QrCaptureThreadedTest, RequestWhileThePreviousIsSavedIsAnsweredFalse) {
    Answer first, second;
    {
        IoGate gate; // the first picture cannot be written before the gate opens
        QrNode::captureScreenWithArea(recordInto(&first), "first.png", Rect(0, 0, 16, 16));
        Director::getInstance()->mainLoop(); // pixels read, save queued behind the gate
        QrNode::captureScreenWithArea(recordInto(&second), "second.png", Rect(0, 0, 16, 16));
        Director::getInstance()->mainLoop();
        EXPECT_EQ(second.calls, 1);
        EXPECT_FALSE(second.success);
        EXPECT_EQ(second.path, ""); // nothing written
        EXPECT_EQ(first.calls, 0);
    }
    ASSERT_TRUE(runFramesUntil([&] { return first.calls > 0; }));
    EXPECT_TRUE(first.success);
    expectArea(first.path, 0, 0, 16, 16);
    // Idle again: the next request is served.
    Answer third;
    QrNode::captureScreenWithArea(recordInto(&third), "third.png", Rect(0, 0, 4, 4));
    ASSERT_TRUE(runFramesUntil([&] { return third.calls > 0; }));
    EXPECT_TRUE(third.success);
}

TEST_F(QrCaptureThreadedTest, RectanglesAreClippedToTheFrameOrRefused) {
    // Reaching out of the frame: only the part inside is saved.
    Answer corner;
    QrNode::captureScreenWithArea(recordInto(&corner), "corner.png", Rect(-10, 40, 30, 20));
    ASSERT_TRUE(runFramesUntil([&] { return corner.calls > 0; }));
    ASSERT_TRUE(corner.success);
    expectArea(corner.path, 0, 40, 20, 8);
    Answer huge;
    QrNode::captureScreenWithArea(recordInto(&huge), "huge.png", Rect(0, 0, 3e9f, 3e9f));
    ASSERT_TRUE(runFramesUntil([&] { return huge.calls > 0; }));
    ASSERT_TRUE(huge.success);
    expectArea(huge.path, 0, 0, 64, 48);

    // Nothing of it in the frame, or no area at all: false and no path.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Rect refused[] = {Rect(0, 0, 0, 10),     Rect(0, 0, 10, -5),    Rect(64, 0, 10, 10),
                            Rect(-20, 0, 10, 10),  Rect(0, 48, 10, 10),   Rect(nan, 0, 10, 10),
                            Rect(0, 0, inf, 10),   Rect(-inf, 0, inf, 10), Rect(0, 0, 0.5f, 0.5f)};
    for (const Rect& rect : refused) {
        SCOPED_TRACE(std::to_string(rect.origin.x) + " " + std::to_string(rect.origin.y) + " " +
                     std::to_string(rect.size.width) + " " + std::to_string(rect.size.height));
        Answer answer;
        QrNode::captureScreenWithArea(recordInto(&answer), "refused.png", rect);
        ASSERT_TRUE(runFramesUntil([&] { return answer.calls > 0; }));
        EXPECT_EQ(answer.calls, 1);
        EXPECT_FALSE(answer.success);
        EXPECT_EQ(answer.path, "");
    }
}

TEST_F(QrCaptureThreadedTest, CallbackMayAskForTheNextCapture) {
    Answer next;
    int refusedCalls = 0;
    QrNode::captureScreenWithArea(
        [&](bool, const std::string&) {
            ++refusedCalls;
            QrNode::captureScreenWithArea(recordInto(&next), "next.png", Rect(0, 0, 4, 4));
        },
        "refused.png", Rect(0, 0, 0, 0));
    ASSERT_TRUE(runFramesUntil([&] { return next.calls > 0; }));
    EXPECT_EQ(refusedCalls, 1);
    EXPECT_TRUE(next.success);
}

TEST_F(QrCaptureThreadedTest, FailedSaveIsAnsweredWithoutAPathAndLoggedWithWhy) {
    Answer answer;
    const std::string path = folder.file("missing/folder/area.png");
    QrNode::captureScreenWithArea(recordInto(&answer), path, Rect(0, 0, 4, 4));
    testing::internal::CaptureStdout();
    const bool answered = runFramesUntil([&] { return answer.calls > 0; });
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.path, "") << "a file that was not written is never reported";
    EXPECT_NE(output.find("captureScreenWithArea: could not write " + path + ": " + std::strerror(ENOENT)),
              std::string::npos)
        << output;
}
