#pragma once

#include <string>

#include "PublishedFile.h"

// The shared frame of the test peers run as programs for script tests.

#ifdef _WIN32
#include <winsock2.h>
#include <windows.h>

// Windows has no signals to wait for: Ctrl+C and Ctrl+Break (and, under Wine, SIGINT) arrive as console
// events, which set this event; a terminated process just ends.
using StopSignals = HANDLE;

inline HANDLE StopEvent() {
    static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

inline BOOL WINAPI OnConsoleStop(DWORD) {
    SetEvent(StopEvent());
    return TRUE;
}

inline StopSignals BlockStopSignals() {
    SetConsoleCtrlHandler(OnConsoleStop, TRUE);
    return StopEvent();
}

inline void WaitForStop(const StopSignals& stop) {
    WaitForSingleObject(stop, INFINITE);
}
#else
#include <pthread.h>

#include <csignal>

using StopSignals = sigset_t;

// Blocks SIGTERM and SIGINT; call it before any thread starts, so every thread inherits the mask and
// WritePortAndWait receives them.
inline StopSignals BlockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

inline void WaitForStop(const StopSignals& stop) {
    int received = 0;
    sigwait(&stop, &received);
}
#endif

// Publishes the port as portFile (whole, so a reader never sees half a number) and waits for a stop
// signal. The program's exit code.
inline int WritePortAndWait(const char* portFile, unsigned port, const StopSignals& stop) {
    if (!PublishFile(portFile, std::to_string(port) + "\n")) return 1;
    WaitForStop(stop);
    return 0;
}
