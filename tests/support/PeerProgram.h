#pragma once

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <string>

// The shared frame of the test peers run as programs for script tests.

// Blocks SIGTERM and SIGINT; call it before any thread starts, so every thread inherits the mask and
// WritePortAndWait receives them.
inline sigset_t BlockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

// Writes the port to portFile (whole, under a temporary name first, so a reader never sees half a
// number) and waits for a stop signal. The program's exit code.
inline int WritePortAndWait(const char* portFile, unsigned port, const sigset_t& stopSignals) {
    const std::string temporary = std::string(portFile) + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file) return 1;
    std::fprintf(file, "%u\n", port);
    std::fclose(file);
    std::rename(temporary.c_str(), portFile);
    int received = 0;
    sigwait(&stopSignals, &received);
    return 0;
}
