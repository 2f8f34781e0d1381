#pragma once

#include <functional>

// Threads of the os layer, apart from os.h so that files which see <windows.h> (through curl) can
// include it. Same on every system.
namespace os {

// Runs body on a thread of its own that nobody joins; any thread. The thread is made detached from
// the start: detaching a std::thread races with a thread that is already ending, and MinGW's thread
// library then loses or doubles thread starts. Throws std::system_error, as std::thread does, when no
// thread can be started; body is then not run.
void startDetachedThread(std::function<void()> body);

} // namespace os
