/*
 * Drives the headless view and the Application entry point. A window procedure placed in front of
 * the view's own records copy-data, dropped-file and destroy messages, then passes each one on, so
 * log lines, message boxes, drops and closing can be checked as they reach the window. Another
 * test sets and unsets environment variables to show one headless rule serving the view, the DPI
 * and the message box, and restores them afterwards. The Application tests check what run() calls
 * first and what it returns.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Scheduler.h"
#include "base/Log.h"
#include "os.h"
#include "platform/Application.h"
#include "platform/GLView.h"

using namespace cocos2d;

namespace {

struct Received {
    std::vector<std::string> copyData;
    std::vector<uintptr_t> copyKinds;
    std::vector<std::string> drops;
    int destroys = 0;
};
Received s_received;
os::WNDPROC s_previous = nullptr;

// Records three kinds of message and forwards every message, these included, to the procedure it
// replaced.
os::LRESULT recordingProc(os::HWND window, unsigned int message, os::WPARAM wParam, os::LPARAM lParam) {
    if (message == os::WM_COPYDATA) {
        const auto* data = reinterpret_cast<const os::COPYDATASTRUCT*>(lParam);
        s_received.copyKinds.push_back(data->dwData);
        // The payload is read as a zero-terminated string.
        s_received.copyData.emplace_back(static_cast<const char*>(data->lpData));
    } else if (message == os::WM_DROPFILES) {
        auto drop = reinterpret_cast<os::HDROP>(wParam);
        // Only the first file is kept, and dragFinish runs whether or not there was one.
        if (os::dragQueryFileCount(drop) > 0) {
            s_received.drops.push_back(os::dragQueryFile(drop, 0));
        }
        os::dragFinish(drop);
    } else if (message == os::WM_DESTROY) {
        ++s_received.destroys;
    }
    return os::callWindowProc(s_previous, window, message, wParam, lParam);
}

} // namespace

TEST(HeadlessViewTest, WindowProcedureGetsLogLinesDropsAndDestroy) {
    s_received = Received();
    SetTestEnv("CLIENT_HEADLESS", "1");
    // The frame buffer keeps the requested size of 320x200, while the window is scaled by the zoom
    // of 1.5 to 480x300. A zoom of 2 later makes it 640 wide.
    GLViewImpl* view = GLViewImpl::createWithRect("title", Rect(0, 0, 320, 200), 1.5f, false);
    view->retain();
    EXPECT_TRUE(view->isHeadless());
    EXPECT_EQ(view->getFrameBuffer()->getWidth(), 320);
    EXPECT_EQ(view->getFrameBuffer()->getHeight(), 200);
    os::HWND window = view->getWin32Window();
    ASSERT_NE(window, nullptr);
    os::RECT rect;
    ASSERT_TRUE(os::getWindowRect(window, &rect));
    EXPECT_EQ(rect.right - rect.left, 480);
    EXPECT_EQ(rect.bottom - rect.top, 300);
    view->setFrameZoomFactor(2.0f);
    os::getWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, 640);
    os::moveWindow(window, 10, 100, 640, 400, false);
    os::getWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 100);

    Director::getInstance()->setOpenGLView(view);
    // setWindowProc returns the procedure it replaced. recordingProc forwards to it, so it must
    // not be null.
    s_previous = os::setWindowProc(window, recordingProc);
    ASSERT_NE(s_previous, nullptr);

    // With the view set, a log line reaches the window as WM_COPYDATA with a dwData of 1.
    log("value %d", 42);
    ASSERT_EQ(s_received.copyData, std::vector<std::string>{"value 42"});
    EXPECT_EQ(s_received.copyKinds, std::vector<uintptr_t>{1});
    // Headless, a message box becomes a log line.
    MessageBox("body", "title");
    EXPECT_EQ(s_received.copyData.back(), "[title] body");

    // Files are delivered only while the window accepts them; the first of three is read.
    EXPECT_FALSE(os::sendDropFiles(window, {"/tmp/a"}));
    os::dragAcceptFiles(window, true);
    EXPECT_TRUE(os::sendDropFiles(window, {"/tmp/one", "/tmp/two", "/tmp/three"}));
    EXPECT_EQ(s_received.drops, std::vector<std::string>{"/tmp/one"});

    // A frame draws into the in-memory buffer and announces it.
    int afterDraw = 0;
    auto* listener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_DRAW, [&](EventCustom*) { ++afterDraw; });
    Director::getInstance()->mainLoop();
    EXPECT_EQ(afterDraw, 1);
    EXPECT_EQ(view->getFrameBuffer()->getData()[3], 255); // cleared to opaque black
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);

    // WM_CLOSE through the procedure chain asks the view to close.
    EXPECT_FALSE(view->windowShouldClose());
    // The close request reaches the view through the chain, because recordingProc forwards it.
    os::sendMessage(window, os::WM_CLOSE, 0, 0);
    EXPECT_TRUE(view->windowShouldClose());

    Director::getInstance()->setOpenGLView(nullptr);
    // Ending the view destroys its window, which sends WM_DESTROY through the chain exactly once.
    view->end();
    EXPECT_EQ(s_received.destroys, 1);
    // Pairs with the retain above.
    view->release();
}

namespace {

// With launch false, applicationDidFinishLaunching fails at once. With true, it sets a 64x48 view
// and a 1/240 interval, then schedules a counter keyed by this object that ends the Director on
// its third frame.
class EndingApp : public Application {
public:
    explicit EndingApp(bool launch) : _launch(launch) {}
    bool applicationDidFinishLaunching() override {
        if (!_launch) {
            return false;
        }
        Director* director = Director::getInstance();
        director->setOpenGLView(GLViewImpl::createWithRect("app", Rect(0, 0, 64, 48), 1.0f, false));
        director->setAnimationInterval(1.0f / 240);
        director->getScheduler()->schedule(
            [director, this](float) {
                if (++frames == 3) {
                    director->end();
                }
            },
            this, 0.0f, false, "count");
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    int frames = 0;

private:
    bool _launch;
};

// Records the calls that run() makes into the application, in order.
class RecordingApp : public Application {
public:
    // Records the call and sets depth bits to 16, which the test reads back. The launch then
    // returns false, which makes run() return 1.
    void initGLContextAttrs() override {
        calls.push_back("initGLContextAttrs");
        GLContextAttrs attrs;
        attrs.depthBits = 16;
        GLView::setGLContextAttrs(attrs);
    }
    bool applicationDidFinishLaunching() override {
        calls.push_back("applicationDidFinishLaunching");
        return false;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    std::vector<std::string> calls;
};

} // namespace

// One rule says whether the process is headless, for the view, the screen's DPI and the message box:
// headless, a message without a window is one line on standard output and no box waits for a click.
TEST(HeadlessViewTest, OneRuleForTheViewAndTheMessageBox) {
    // The environment as it was, given back at the end.
    const char* const names[] = {"CLIENT_HEADLESS", "SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    // nullopt marks a variable that was unset, keeping it apart from one set to an empty string.
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    const auto setOrUnset = [](const char* name, const char* value) {
        if (value) SetTestEnv(name, value);
        else UnsetTestEnv(name);
    };
    // CLIENT_HEADLESS=1 is the reason even with a driver set. When it is unset or "0", a dummy or
    // offscreen video driver becomes the reason.
    const struct {
        const char* headless;
        const char* driver;
        const char* reason;
    } cases[] = {{"1", nullptr, "CLIENT_HEADLESS=1 is set"},
                 {"1", "dummy", "CLIENT_HEADLESS=1 is set"},
                 {nullptr, "dummy", "SDL_VIDEODRIVER is dummy"},
                 {"0", "offscreen", "SDL_VIDEODRIVER is offscreen"}};
    for (const auto& c : cases) {
        setOrUnset("CLIENT_HEADLESS", c.headless);
        setOrUnset("SDL_VIDEODRIVER", c.driver);
        EXPECT_EQ(os::headlessReason(), c.reason);
        GLViewImpl* view = GLViewImpl::createWithRect("rule", Rect(0, 0, 32, 24), 1.0f, false);
        view->retain();
        EXPECT_TRUE(view->isHeadless()) << c.reason;
        // When headless, the screen DPI reads as 96.
        EXPECT_EQ(os::getScreenDpiX(), 96) << c.reason;
        testing::internal::CaptureStdout();
        os::messageBox(nullptr, "the launch is refused", "client");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[client] the launch is refused\n") << c.reason;
        view->end();
        view->release();
    }
    UnsetTestEnv("CLIENT_HEADLESS");
    UnsetTestEnv("SDL_VIDEODRIVER");
#ifdef _WIN32
    EXPECT_EQ(os::headlessReason(), "") << "Windows always has its desktop";
#else
    // Without CLIENT_HEADLESS or a headless driver, a missing DISPLAY makes the process headless.
    // Setting DISPLAY clears the reason while WAYLAND_DISPLAY stays unset.
    UnsetTestEnv("DISPLAY");
    UnsetTestEnv("WAYLAND_DISPLAY");
    EXPECT_EQ(os::headlessReason(), "no display (DISPLAY is not set)");
    SetTestEnv("DISPLAY", ":99");
    EXPECT_EQ(os::headlessReason(), "");
#endif
    // Restores each variable, unsetting those that were absent.
    for (size_t i = 0; i < saved.size(); ++i) setOrUnset(names[i], saved[i] ? saved[i]->c_str() : nullptr);
}

TEST(ApplicationTest, RunAsksForTheContextAttributesBeforeLaunching) {
    RecordingApp app;
    EXPECT_EQ(app.run(), 1);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"initGLContextAttrs", "applicationDidFinishLaunching"}));
    EXPECT_EQ(GLView::getGLContextAttrs().depthBits, 16);
    // Puts back the default attributes so later views are not made with depth 16.
    GLContextAttrs defaults;
    GLView::setGLContextAttrs(defaults);
}

TEST(ApplicationTest, FailedLaunchReturnsOne) {
    EndingApp app(false);
    // Constructing the Application makes it the one that getInstance returns.
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_EQ(app.run(), 1);
}

// The child exits with 0 only if run() returned 0, the counter reached three frames and the
// Director no longer holds a view.
TEST(ApplicationDeathTest, RunEndsWhenTheDirectorEnds) {
    SetTestEnv("CLIENT_HEADLESS", "1");
    // In a child process: ending the Director is for good.
    EXPECT_EXIT(
        {
            EndingApp app(true);
            const int result = app.run();
            std::exit(result == 0 && app.frames == 3 && !Director::getInstance()->getOpenGLView() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
