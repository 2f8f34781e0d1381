// The test HTTP server as a program, for script tests: it writes its port to the file named by its
// one argument and runs until it is stopped.
#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <string>

#include "TestHttpServer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: http_server PORT_FILE\n");
        return 2;
    }
    // Blocked before any thread starts, so every thread inherits the mask and sigwait receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    TestHttpServer server;
    // Written whole under a temporary name so a reader never sees half a number.
    std::string temporary = std::string(argv[1]) + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file) return 1;
    std::fprintf(file, "%u\n", unsigned(server.port()));
    std::fclose(file);
    std::rename(temporary.c_str(), argv[1]);
    int received = 0;
    sigwait(&stopSignals, &received);
    return 0;
}
