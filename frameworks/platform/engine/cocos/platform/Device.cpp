#include "platform/Device.h"

#include <SDL.h>

namespace cocos2d {

namespace {
bool s_keepScreenOn = false;
} // namespace

void Device::setKeepScreenOn(bool keepScreenOn) {
    s_keepScreenOn = keepScreenOn;
    // Without a window (headless) there is no screen saver to hold off; a window made later applies it.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (keepScreenOn) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
    }
}

bool Device::isKeepScreenOn() {
    return s_keepScreenOn;
}

} // namespace cocos2d
