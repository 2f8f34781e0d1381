#pragma once

// Inside the os layer only: the window record and the drop record that both implementations share.
#include <SDL.h>
#include <string>
#include <vector>

#include "os.h"

namespace os {

struct Window {
    SDL_Window* native = nullptr; // null for a headless view
    RECT rect;
    WNDPROC proc = defWindowProc;
    bool acceptFiles = false;
    bool closeRequested = false;
    bool destroyed = false; // WM_DESTROY went through the chain
};

struct Drop {
    std::vector<std::string> paths;
    bool finished = false;
};

// Sends WM_DESTROY through the chain once, whichever comes first: the view's end or the system's own.
void deliverDestroy(Window* window);

// A window record, counted among the shown windows when it has a native window; and its end.
Window* newWindow(void* nativeWindow, const RECT& rect);
void deleteWindow(Window* window);

// The desktop's clipboard (SDL's on POSIX, Win32's on Windows), used while a window is shown.
bool setDesktopClipboardText(const std::string& text);
bool getDesktopClipboardText(std::string* text);

} // namespace os
