#pragma once

struct lua_State;

// The class table LogAsset (type "cc.LogAsset", no base) with getInstance, init and logData.
void registerLogAssetClass(lua_State* L);
