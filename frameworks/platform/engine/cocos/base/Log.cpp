#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/Director.h"
#include "base/MainThread.h"
#include "base/Scheduler.h"
#include "os.h"
#include "platform/GLView.h"

namespace cocos2d {

namespace {

// As the engine does on Windows: each line reaches the view's window procedure as copy-data of kind 1.
void deliverToWindow(const std::string& line) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view || !view->getWin32Window()) {
        return;
    }
    os::COPYDATASTRUCT data;
    data.dwData = 1;
    data.cbData = static_cast<uint32_t>(line.size() + 1);
    data.lpData = const_cast<char*>(line.c_str());
    os::sendMessage(view->getWin32Window(), os::WM_COPYDATA, 0, reinterpret_cast<os::LPARAM>(&data));
}

} // namespace

void log(const char* format, ...) {
    char stackBuffer[1024];
    std::string line;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, args);
    va_end(args);
    if (length < 0) {
        va_end(copy);
        return;
    }
    if (static_cast<size_t>(length) < sizeof stackBuffer) {
        line.assign(stackBuffer, static_cast<size_t>(length));
    } else {
        line.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&line[0], line.size(), format, copy);
        line.resize(static_cast<size_t>(length));
    }
    va_end(copy);

    std::string withNewline = line + "\n";
    std::fwrite(withNewline.data(), 1, withNewline.size(), stdout);
    std::fflush(stdout);

    if (!MainThread::isClaimed()) {
        return; // no window has been made yet
    }
    if (MainThread::isCurrent()) {
        deliverToWindow(line);
    } else {
        // The window procedure belongs to the main thread: the line goes there with the next frame.
        Director::getInstance()->getScheduler()->performFunctionInCocosThread(
            [line] { deliverToWindow(line); });
    }
}

void MessageBox(const char* msg, const char* title) {
    GLView* view = MainThread::isClaimed() && MainThread::isCurrent()
                       ? Director::getInstance()->getOpenGLView()
                       : nullptr;
    if (view && !view->isHeadless()) {
        os::messageBox(view->getWin32Window(), msg ? msg : "", title ? title : "");
        return;
    }
    // No screen to show it on: the text goes to the log (and with it to the debug log).
    log("[%s] %s", title ? title : "", msg ? msg : "");
}

} // namespace cocos2d
