#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A small game server for tests: it listens on 127.0.0.1 (port 0), speaks the client's wire format
// with the same codec tables, records every packet it receives (the hello first) and, on demand,
// answers, sends heartbeats, splits or joins packets, stays silent, closes or sends a bad size.
// Everything acts on the latest accepted connection.
class TestGameServer {
  public:
    struct Packet {
        uint8_t flags = 0;
        uint8_t check = 0;
        uint16_t mainCmd = 0;
        uint16_t subCmd = 0;
        std::vector<uint8_t> body;
    };

    TestGameServer();
    ~TestGameServer();
    TestGameServer(const TestGameServer&) = delete;
    TestGameServer& operator=(const TestGameServer&) = delete;

    uint16_t port() const { return m_port; }

    // Answer every packet that is neither hello nor heartbeat with the same main, sub and body.
    void SetEcho(bool echo) { m_echo = echo; }
    // A packet with this main and sub makes the server close that connection.
    void SetCloseCommand(uint16_t mainCmd, uint16_t subCmd);

    // The encoded bytes of one packet as a sender builds them.
    static std::vector<uint8_t> Encode(uint16_t mainCmd, uint16_t subCmd, const std::vector<uint8_t>& body);

    bool WaitForClient(std::chrono::milliseconds timeout);
    // Waits until the latest connection has received at least count packets.
    bool WaitForPackets(size_t count, std::chrono::milliseconds timeout);
    // Waits until the latest connection has been closed by the peer (or by the server).
    bool WaitForDisconnect(std::chrono::milliseconds timeout);
    // Waits until the client of the latest connection, a socket of this same process, has read every
    // byte the server wrote to it: the peer has acknowledged them all and its socket holds none.
    bool WaitForClientToRead(std::chrono::milliseconds timeout);
    std::vector<Packet> Packets();
    // How many packets with this main and sub the latest connection has received.
    size_t CountPackets(uint16_t mainCmd, uint16_t subCmd);
    size_t Connections();

    bool SendPacket(uint16_t mainCmd, uint16_t subCmd, const std::vector<uint8_t>& body = {});
    bool SendHeartbeat() { return SendPacket(0, 1); }
    // Writes raw bytes in one write (joined packets, split pieces, bad sizes).
    bool SendRaw(const std::vector<uint8_t>& bytes);
    // Closes the latest connection.
    void CloseClient();

  private:
    struct Connection;
    void AcceptLoop();
    void ReadLoop(Connection* connection);
    std::shared_ptr<Connection> Latest();

    uintptr_t m_listener = 0; // the listening socket (a SOCKET; kept out of this header with its system headers)
    uint16_t m_port = 0;
    std::atomic<bool> m_echo{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_closeMain{-1};
    std::atomic<int> m_closeSub{-1};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<Connection>> m_connections;
    std::thread m_acceptThread;
};
