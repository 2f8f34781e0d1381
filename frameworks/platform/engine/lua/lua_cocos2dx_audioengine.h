#pragma once

extern "C" {
#include "lua.h"
}

// ccexp.AudioEngine (play2d, stop, stopAll, uncache, uncacheAll, getDuration, getState) into the
// module table on top: the scripts start sounds here and follow their end through the finish callback
// that AudioRecorder forwards.
int register_all_cocos2dx_audioengine(lua_State* L);
