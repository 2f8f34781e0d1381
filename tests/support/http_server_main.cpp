// The test HTTP server as a program, for script tests: it writes its port to the file named by its
// one argument and runs until it is stopped.
#include <cstdio>

#include "PeerProgram.h"
#include "TestHttpServer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: http_server PORT_FILE\n");
        return 2;
    }
    const StopSignals stopSignals = BlockStopSignals();
    TestHttpServer server;
    return WritePortAndWait(argv[1], server.port(), stopSignals);
}
