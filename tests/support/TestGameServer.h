#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "TestGameConnection.h"

// A small game server for tests: it listens on 127.0.0.1 (port 0), speaks the client's wire format
// with the same codec tables and hands every connection it accepts to the test, in the order of
// acceptance. A client's connect can complete before the server has accepted it, so a test that has
// connected waits for that connection with Accept rather than acting on one accepted earlier.
class TestGameServer {
  public:
    TestGameServer();
    ~TestGameServer();
    TestGameServer(const TestGameServer&) = delete;
    TestGameServer& operator=(const TestGameServer&) = delete;

    uint16_t port() const { return m_port; }

    // Answer every packet that is neither hello nor heartbeat with the same main, sub and body.
    void SetEcho(bool echo) { m_replies.echo = echo; }
    // A packet with this main and sub makes the server close that connection.
    void SetCloseCommand(uint16_t mainCmd, uint16_t subCmd);

    // The next accepted connection that no earlier call has returned, waiting for it; null when none
    // comes in time.
    std::shared_ptr<TestGameConnection> Accept(std::chrono::milliseconds timeout);
    // How many connections the server has accepted.
    size_t Connections();

  private:
    void AcceptLoop();

    // The listening socket (a SOCKET; kept out of this header with its system headers).
    uintptr_t m_listener = 0;
    uint16_t m_port = 0;
    TestGameReplies m_replies;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::vector<std::shared_ptr<TestGameConnection>> m_connections;
    size_t m_handedOut = 0;
    std::thread m_acceptThread;
};
