#pragma once

struct lua_State;

// Adds setAnimationEventListener to the DragonBones armature display class "CCArmatureDisplay".
int registerArmatureEventBinding(lua_State* L);
int addArmatureEventListenerMethod(lua_State* L);
