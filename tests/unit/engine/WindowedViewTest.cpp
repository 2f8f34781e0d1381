#include <gtest/gtest.h>

// The view's window on an X server (Xvfb); the Windows window is tested by WindowProcWin32Test.
#ifndef _WIN32
#include <SDL.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/Director.h"
#include "os.h"
#include "platform/Application.h"
#include "platform/GLView.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The display libraries (D-Bus under SDL's video) keep allocations until exit that are not ours.
#define DISPLAY_LIBRARIES_BEGIN() __lsan_disable()
#define DISPLAY_LIBRARIES_END() __lsan_enable()
#else
#define DISPLAY_LIBRARIES_BEGIN()
#define DISPLAY_LIBRARIES_END()
#endif

using namespace cocos2d;

namespace {

// An Xvfb server of its own for this test; its display number arrives once it accepts clients.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        // Made before the fork: the child only execs.
        const std::string fd = std::to_string(fds[1]);
        _pid = ::fork();
        if (_pid == 0) {
            ::close(fds[0]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The server writes the number and its newline separately: closing the pipe before the
        // newline arrived would make that second write fail and the server quit.
        std::string number;
        char c = 0;
        for (;;) {
            const ssize_t got = ::read(fds[0], &c, 1);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0 || c == '\n') {
                break;
            }
            number += c;
        }
        ::close(fds[0]);
        if (c == '\n' && !number.empty()) {
            _display = ":" + number;
        }
    }
    ~VirtualDisplay() {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    const std::string& name() const { return _display; }

private:
    pid_t _pid = -1;
    std::string _display;
};

struct Calls {
    int background = 0, foreground = 0, destroy = 0;
    std::vector<std::string> drops;
};
Calls s_calls;
os::WNDPROC s_previous = nullptr;

os::LRESULT windowProc(os::HWND window, unsigned int message, os::WPARAM wParam, os::LPARAM lParam) {
    if (message == os::WM_DROPFILES) {
        auto drop = reinterpret_cast<os::HDROP>(wParam);
        s_calls.drops.push_back(std::to_string(os::dragQueryFileCount(drop)) + " " +
                                os::dragQueryFile(drop, 0));
        os::dragFinish(drop);
    } else if (message == os::WM_DESTROY) {
        ++s_calls.destroy;
    }
    return os::callWindowProc(s_previous, window, message, wParam, lParam);
}

class CountingApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { ++s_calls.background; }
    void applicationWillEnterForeground() override { ++s_calls.foreground; }
};

void pushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

void pushDrop(Uint32 type, const char* file) {
    SDL_Event e{};
    e.type = type;
    e.drop.file = file ? SDL_strdup(file) : nullptr;
    SDL_PushEvent(&e);
}

} // namespace

TEST(WindowedViewTest, FocusMinimiseDropAndCloseReachTheApplicationAndTheProcedure) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", display.name().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::unsetenv("CLIENT_HEADLESS");
    s_calls = Calls();
    CountingApp app;

    DISPLAY_LIBRARIES_BEGIN();
    GLViewImpl* view = GLViewImpl::createWithRect("Windowed", Rect(0, 0, 160, 120), 2.0f, false);
    DISPLAY_LIBRARIES_END();
    view->retain();
    ASSERT_FALSE(view->isHeadless());
    os::HWND window = view->getWin32Window();
    os::RECT rect;
    ASSERT_TRUE(os::getWindowRect(window, &rect));
    EXPECT_EQ(rect.right - rect.left, 320);
    EXPECT_EQ(rect.bottom - rect.top, 240);
    s_previous = os::setWindowProc(window, windowProc);
    os::dragAcceptFiles(window, true);

    // The server's own first events (shown, exposed, focus) are taken before ours go in; the bound
    // only stops a display that never gives focus, and is generous for a loaded machine.
    for (int i = 0; i < 6000 && !SDL_GetKeyboardFocus(); ++i) {
        view->pollEvents();
        SDL_Delay(10);
    }
    ASSERT_NE(SDL_GetKeyboardFocus(), nullptr);
    view->pollEvents();
    EXPECT_EQ(s_calls.background + s_calls.foreground, 0);

    // Only changes count: focus lost, then minimised while focus returns, then restored.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    view->pollEvents();
    EXPECT_EQ(s_calls.background, 1);
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    view->pollEvents();
    EXPECT_EQ(s_calls.background, 1);
    EXPECT_EQ(s_calls.foreground, 0);
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    view->pollEvents();
    EXPECT_EQ(s_calls.foreground, 1);

    pushDrop(SDL_DROPBEGIN, nullptr);
    pushDrop(SDL_DROPFILE, "/tmp/one");
    pushDrop(SDL_DROPFILE, "/tmp/two");
    pushDrop(SDL_DROPFILE, "/tmp/three");
    pushDrop(SDL_DROPCOMPLETE, nullptr);
    view->pollEvents();
    EXPECT_EQ(s_calls.drops, std::vector<std::string>{"3 /tmp/one"});

    EXPECT_FALSE(view->windowShouldClose());
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    view->pollEvents();
    EXPECT_TRUE(view->windowShouldClose());

    DISPLAY_LIBRARIES_BEGIN();
    view->end();
    DISPLAY_LIBRARIES_END();
    EXPECT_EQ(s_calls.destroy, 1);
    view->release();
    ::setenv("CLIENT_HEADLESS", "1", 1);
    ::unsetenv("SDL_VIDEODRIVER");
}
#endif
