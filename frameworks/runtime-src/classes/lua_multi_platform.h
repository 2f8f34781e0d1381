#pragma once

// Native entry points that call back into the scripts' MultiPlatform table:
// MultiPlatform.callbackOnScreenChanged(MultiPlatform, 1) and MultiPlatform.callbackOnShaking(MultiPlatform,
// 1).
void notifyScreenChanged();
void notifyShaking();
