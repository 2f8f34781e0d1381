// What the os layer does the same on every system: the window procedure chain and dropped files (the
// system's own messages reach the chain through os_posix.cpp's SDL events or os_win32.cpp's subclassed
// window), which clipboard serves, the executable's folder, and whether the process is headless.
#include "os_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace os {

namespace {

// Windows shown on a display; while there is one, the clipboard is the desktop's.
int g_shownWindows = 0;
// The clipboard of a process without a shown window (headless, as tests run): its own, so that
// processes running side by side never see each other's text.
std::optional<std::string> g_localClipboard;

} // namespace

bool isOffscreenVideoDriver(const char* driver) {
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

std::string headlessReason() {
    const char* forced = std::getenv("CLIENT_HEADLESS");
    if (forced && std::strcmp(forced, "1") == 0) {
        return "CLIENT_HEADLESS=1 is set";
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (isOffscreenVideoDriver(driver)) {
        return std::string("SDL_VIDEODRIVER is ") + driver;
    }
#ifndef _WIN32
    // Windows always has its desktop; here a display is named by the environment.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        return "no display (DISPLAY is not set)";
    }
#endif
    return std::string();
}

std::string getApplicationPath() {
    const std::string path = getExecutablePath();
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return path.substr(0, slash);
}

Window* newWindow(void* nativeWindow, const RECT& rect) {
    auto* window = new Window;
    window->native = static_cast<SDL_Window*>(nativeWindow);
    window->rect = rect;
    if (window->native) ++g_shownWindows;
    return window;
}

void deleteWindow(Window* window) {
    if (window->native) --g_shownWindows;
    delete window;
}

bool setClipboardText(const std::string& text) {
    if (g_shownWindows > 0) return setDesktopClipboardText(text);
    g_localClipboard = text;
    return true;
}

bool getClipboardText(std::string* text) {
    if (g_shownWindows > 0) return getDesktopClipboardText(text);
    if (!g_localClipboard) return false;
    *text = *g_localClipboard;
    return true;
}

bool getWindowRect(HWND window, RECT* rect) {
    if (!window || !rect) {
        return false;
    }
    if (window->native) {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window->native, &x, &y);
        SDL_GetWindowSize(window->native, &w, &h);
        window->rect = RECT{x, y, x + w, y + h};
    }
    *rect = window->rect;
    return true;
}

bool moveWindow(HWND window, int x, int y, int width, int height, bool repaint) {
    (void)repaint; // the next frame repaints anyway
    if (!window || width < 0 || height < 0) {
        return false;
    }
    if (window->native) {
        SDL_SetWindowPosition(window->native, x, y);
        SDL_SetWindowSize(window->native, std::max(1, width), std::max(1, height));
    }
    window->rect = RECT{x, y, x + width, y + height};
    return true;
}

WNDPROC setWindowProc(HWND window, WNDPROC proc) {
    if (!window || !proc) {
        return nullptr;
    }
    WNDPROC previous = window->proc;
    window->proc = proc;
    return previous;
}

LRESULT callWindowProc(WNDPROC previous, HWND window, unsigned int message, WPARAM wParam, LPARAM lParam) {
    return (previous ? previous : defWindowProc)(window, message, wParam, lParam);
}

LRESULT defWindowProc(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam) {
    (void)wParam;
    (void)lParam;
    if (message == WM_CLOSE && window) {
        window->closeRequested = true;
    }
    return 0;
}

LRESULT sendMessage(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam) {
    if (!window) {
        return 0;
    }
    return window->proc(window, message, wParam, lParam);
}

void deliverDestroy(Window* window) {
    if (!window->destroyed) {
        window->destroyed = true;
        sendMessage(window, WM_DESTROY, 0, 0);
    }
}

bool isCloseRequested(HWND window) {
    return window && window->closeRequested;
}

bool sendDropFiles(HWND window, const std::vector<std::string>& paths) {
    if (!window || !window->acceptFiles || paths.empty()) {
        return false;
    }
    Drop drop;
    drop.paths = paths;
    sendMessage(window, WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
    return true;
}

unsigned int dragQueryFileCount(HDROP drop) {
    return drop && !drop->finished ? static_cast<unsigned int>(drop->paths.size()) : 0;
}

std::string dragQueryFile(HDROP drop, unsigned int index) {
    if (!drop || drop->finished || index >= drop->paths.size()) {
        return std::string();
    }
    return drop->paths[index];
}

void dragFinish(HDROP drop) {
    if (drop) {
        drop->finished = true;
    }
}

} // namespace os
