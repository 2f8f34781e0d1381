#pragma once

namespace cocos2d {

class Device {
public:
    // Keeps the screen saver off while a window is shown.
    static void setKeepScreenOn(bool keepScreenOn);
    static bool isKeepScreenOn();
};

} // namespace cocos2d
