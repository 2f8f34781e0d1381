#pragma once

namespace cocos2d {

// Writes one line to the console and delivers it to the window as a copy-data message of kind 1.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A native message box (a log line when there is no display).
void MessageBox(const char* msg, const char* title);

} // namespace cocos2d

#define CCLOG(...) cocos2d::log(__VA_ARGS__)
