/*
 * Shows the in-memory frame buffer in an SDL window with a software renderer, scaled by the zoom,
 * or runs headless. A view is headless when the os layer gives a reason, SDL video does not start,
 * SDL picks an off-screen driver, or the window or renderer cannot be made. Either way an os-layer
 * window handle stands for the view. pollEvents turns SDL events into messages to that handle and
 * turns focus and minimise changes into Application foreground calls. end tears everything down in
 * reverse order.
 */
#include "platform/GLViewImpl.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/Log.h"
#include "base/MainThread.h"
#include "platform/Application.h"
#include "platform/Device.h"

namespace cocos2d {

namespace {

// Never below 1, so SDL never gets a zero side: 480 x 2 gives 960, while 0.3 x 1 rounds to 0 and
// becomes 1.
int scaled(float side, float zoom) {
    return std::max(1, static_cast<int>(std::lround(side * zoom)));
}

// The display SDL was to open, for the log: " on DISPLAY=:1", or empty where none is named.
std::string namedDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display ? std::string(" on DISPLAY=") + display : std::string();
}

} // namespace

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor,
                                       bool resizable) {
    auto* view = new GLViewImpl;
    // The result is not checked; initWithRect returns true on every path, headless included.
    view->initWithRect(viewName, rect, frameZoomFactor, resizable);
    view->autorelease();
    return view;
}

GLViewImpl::~GLViewImpl() {
    // end nulls each handle it frees, so calling it again after an earlier end frees nothing
    // twice.
    end();
}

bool GLViewImpl::initWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor,
                              bool resizable) {
    MainThread::claim();
    _viewName = viewName;
    _zoom = frameZoomFactor > 0 ? frameZoomFactor : 1.0f;
    // Calls the base version, which sets only the frame and buffer; resizeWindow runs at the end,
    // once the window exists.
    GLView::setFrameSize(rect.size.width, rect.size.height);
    // A 480 x 320 rect at zoom 2 gives a 960 x 640 window, while the buffer stays 480 x 320.
    const int width = scaled(rect.size.width, _zoom);
    const int height = scaled(rect.size.height, _zoom);

    // Every failure below fills reason, which selects the headless path and is logged.
    std::string reason = os::headlessReason();
    if (reason.empty()) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            reason = "SDL video did not start" + namedDisplay() + ": " + SDL_GetError();
        } else if (os::isOffscreenVideoDriver(SDL_GetCurrentVideoDriver())) {
            // SDL falls back to an off-screen driver when the display cannot be opened: nobody
            // could see or close that window, so it is headless.
            reason = std::string("the display could not be opened (SDL chose the ") +
                     SDL_GetCurrentVideoDriver() + " video driver)";
            // end quits SDL video only when _sdlWindow is set, so each failure path closes the
            // subsystem itself.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        } else {
            const Uint32 flags = SDL_WINDOW_SHOWN | (resizable ? SDL_WINDOW_RESIZABLE : 0);
            _sdlWindow = SDL_CreateWindow(viewName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, flags);
            if (_sdlWindow) {
                // The frame is drawn in software already; a software renderer only scales and shows it.
                _sdlRenderer = SDL_CreateRenderer(_sdlWindow, -1, SDL_RENDERER_SOFTWARE);
            }
            if (!_sdlWindow || !_sdlRenderer) {
                reason = std::string("no SDL window: ") + SDL_GetError();
                if (_sdlWindow) {
                    SDL_DestroyWindow(_sdlWindow);
                    _sdlWindow = nullptr;
                }
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
            }
        }
    }

    os::RECT windowRect;
    if (_sdlWindow) {
        _headless = false;
        // Drop events are enabled so pollEvents receives the begin, file and complete steps of a
        // drop.
        SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
        SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
        SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
        int x = 0, y = 0;
        SDL_GetWindowPosition(_sdlWindow, &x, &y);
        windowRect = os::RECT{x, y, x + width, y + height};
        if (Device::isKeepScreenOn()) {
            SDL_DisableScreenSaver();
        }
        log("cocos2d: GLViewImpl: window \"%s\" %dx%d (frame %dx%d, zoom %.2f) on video driver %s",
            viewName.c_str(), width, height, _frameBuffer.getWidth(), _frameBuffer.getHeight(),
            static_cast<double>(_zoom), SDL_GetCurrentVideoDriver());
    } else {
        _headless = true;
        // Headless views get the same zoomed size at the origin.
        windowRect = os::RECT{0, 0, width, height};
        log("cocos2d: GLViewImpl: headless, frame %dx%d in memory, because %s", _frameBuffer.getWidth(),
            _frameBuffer.getHeight(), reason.c_str());
    }
    _window = os::createWindow(_sdlWindow, windowRect);
    // Now that the window exists, this sizes it and creates the texture.
    resizeWindow();
    return true;
}

void GLViewImpl::setFrameSize(float width, float height) {
    GLView::setFrameSize(width, height);
    resizeWindow();
}

void GLViewImpl::setFrameZoomFactor(float zoom) {
    GLView::setFrameZoomFactor(zoom);
    resizeWindow();
}

// Keeps the window's position and gives it the zoomed size. The texture is rebuilt at the buffer
// size, because an SDL texture's size is fixed when it is created.
void GLViewImpl::resizeWindow() {
    if (!_window) {
        return;
    }
    // Window size = frame size x zoom; the frame buffer keeps the frame size.
    os::RECT rect;
    os::getWindowRect(_window, &rect);
    os::moveWindow(_window, rect.left, rect.top, scaled(_frameSize.width, _zoom),
                   scaled(_frameSize.height, _zoom), true);
    if (_sdlRenderer) {
        if (_sdlTexture) {
            SDL_DestroyTexture(_sdlTexture);
        }
        _sdlTexture =
            SDL_CreateTexture(_sdlRenderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                              std::max(1, _frameBuffer.getWidth()), std::max(1, _frameBuffer.getHeight()));
    }
}

void GLViewImpl::setInForeground(bool foreground) {
    if (foreground == _inForeground) {
        return;
    }
    _inForeground = foreground;
    if (Application* app = Application::getInstance()) {
        if (foreground) {
            app->applicationWillEnterForeground();
        } else {
            app->applicationDidEnterBackground();
        }
    }
}

void GLViewImpl::pollEvents() {
    // Headless views have no SDL events to read.
    if (!_sdlWindow || !_window) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        // Quit and window close both become WM_CLOSE; windowShouldClose sees them through
        // isCloseRequested.
        case SDL_QUIT:
            os::sendMessage(_window, os::WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                os::sendMessage(_window, os::WM_CLOSE, 0, 0);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                _focused = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                _focused = true;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                _minimized = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                _minimized = false;
                break;
            case SDL_WINDOWEVENT_MOVED:
                // Packs y into the high 16 bits and x into the low 16: x 100, y 50 give
                // 0x00320064.
                os::sendMessage(_window, os::WM_MOVE, 0,
                                static_cast<os::LPARAM>((event.window.data2 & 0xFFFF) << 16 |
                                                        (event.window.data1 & 0xFFFF)));
                break;
            default:
                break;
            }
            break;
        case SDL_DROPBEGIN:
            // Clearing here also drops names left by a drop that never completed.
            _pendingDrop.clear();
            break;
        case SDL_DROPFILE:
            if (event.drop.file) {
                _pendingDrop.emplace_back(event.drop.file);
                // SDL allocated the name, so it is copied into the list before it is freed.
                SDL_free(event.drop.file);
            }
            break;
        case SDL_DROPCOMPLETE:
            if (!_pendingDrop.empty()) {
                // The whole batch goes out as one message.
                os::sendDropFiles(_window, _pendingDrop);
            }
            _pendingDrop.clear();
            break;
        default:
            break;
        }
        // A handler may have called end, which nulls _window; events still queued stay in SDL's
        // queue.
        if (!_window) {
            return; // a procedure ended the view
        }
    }
    // Judged once per poll, after all events: a minimise and restore within one poll makes no
    // change.
    setInForeground(_focused && !_minimized);
}

void GLViewImpl::swapBuffers() {
    if (!_sdlRenderer || !_sdlTexture) {
        return; // headless: the frame stays in memory
    }
    // Rows are width x 4 bytes of RGBA32, matching the texture made at the buffer size.
    SDL_UpdateTexture(_sdlTexture, nullptr, _frameBuffer.getData(), _frameBuffer.getWidth() * 4);
    SDL_RenderClear(_sdlRenderer);
    // Null rects stretch the frame over the whole window, which is how the zoom is shown.
    SDL_RenderCopy(_sdlRenderer, _sdlTexture, nullptr, nullptr);
    SDL_RenderPresent(_sdlRenderer);
}

bool GLViewImpl::windowShouldClose() const {
    return _shouldClose || (_window && os::isCloseRequested(_window));
}

void GLViewImpl::end() {
    _shouldClose = true;
    if (_window) {
        // _window is nulled before destroyWindow, so code reached from WM_DESTROY sees no window
        // and pollEvents stops.
        os::HWND window = _window;
        _window = nullptr;
        os::destroyWindow(window);
    }
    // The texture and renderer go before the window they were made from.
    if (_sdlTexture) {
        SDL_DestroyTexture(_sdlTexture);
        _sdlTexture = nullptr;
    }
    if (_sdlRenderer) {
        SDL_DestroyRenderer(_sdlRenderer);
        _sdlRenderer = nullptr;
    }
    if (_sdlWindow) {
        SDL_DestroyWindow(_sdlWindow);
        _sdlWindow = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // SDL_Quit runs only when no other SDL subsystem is still open.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit(); // also lets go of the session bus SDL opened
        }
    }
}

} // namespace cocos2d
