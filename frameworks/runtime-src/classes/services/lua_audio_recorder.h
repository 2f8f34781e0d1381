#pragma once

struct lua_State;

// Registers "cc.AudioRecorder" (no base type) as the global class table AudioRecorder (the global
// table on top of the stack).
void registerAudioRecorderClass(lua_State* L);
