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

} // namespace os
