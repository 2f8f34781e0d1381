// The test game server as a program, for script tests: it answers every packet with the same main,
// sub and body, closes a connection that sends main 100, sub 2, writes its port to the file named
// by its one argument and runs until it is stopped.
#include <cstdio>

#include "PeerProgram.h"
#include "TestGameServer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: game_server PORT_FILE\n");
        return 2;
    }
    const StopSignals stopSignals = BlockStopSignals();
    TestGameServer server;
    server.SetEcho(true);
    server.SetCloseCommand(100, 2);
    return WritePortAndWait(argv[1], server.port(), stopSignals);
}
