#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// How the connections of one test game server answer what they receive; set on the server.
struct TestGameReplies {
    // Answer every packet that is neither hello nor heartbeat with the same main, sub and body.
    std::atomic<bool> echo{false};
    // A packet with this main and sub makes the server close that connection.
    std::atomic<int> closeMain{-1};
    std::atomic<int> closeSub{-1};
};

// One connection the test game server accepted: it records every packet its client sends (the hello
// first) and, on demand, answers, sends heartbeats, splits or joins packets, stays silent, closes or
// sends a bad size. A test names the connection it acts on, so that nothing it waits for or sends
// can reach an earlier connection of the same client.
class TestGameConnection {
  public:
    struct Packet {
        uint8_t flags = 0;
        uint8_t check = 0;
        uint16_t mainCmd = 0;
        uint16_t subCmd = 0;
        std::vector<uint8_t> body;
    };

    // The encoded bytes of one packet as a sender builds them.
    static std::vector<uint8_t> Encode(uint16_t mainCmd, uint16_t subCmd, const std::vector<uint8_t>& body);

    // Takes the accepted socket (a SOCKET, kept out of this header with its system headers) and starts
    // reading it.
    TestGameConnection(uintptr_t socket, const TestGameReplies& replies);
    // Shuts the connection down and closes it.
    ~TestGameConnection();
    TestGameConnection(const TestGameConnection&) = delete;
    TestGameConnection& operator=(const TestGameConnection&) = delete;

    // Waits until the connection has received at least count packets.
    bool WaitForPackets(size_t count, std::chrono::milliseconds timeout);
    // Waits until the connection has been closed by the peer (or by the server).
    bool WaitForDisconnect(std::chrono::milliseconds timeout);
    // Waits until the client, a socket of this same process, has read every byte the server wrote to
    // it: the peer has acknowledged them all and its socket holds none.
    bool WaitForClientToRead(std::chrono::milliseconds timeout);
    std::vector<Packet> Packets();
    // How many packets with this main and sub the connection has received.
    size_t CountPackets(uint16_t mainCmd, uint16_t subCmd);

    // False when the write fails or the client had already closed the connection: the bytes reached
    // no one.
    bool SendPacket(uint16_t mainCmd, uint16_t subCmd, const std::vector<uint8_t>& body = {});
    bool SendHeartbeat() { return SendPacket(0, 1); }
    // Writes raw bytes in one write (joined packets, split pieces, bad sizes).
    bool SendRaw(const std::vector<uint8_t>& bytes);
    // Closes the connection from the server's side.
    void Close();
    // Ends reading: the connection is shut down and its reader joined. The server stops every
    // connection before it goes, whoever still holds one.
    void Stop();

  private:
    void ReadLoop();

    const uintptr_t m_socket;
    const TestGameReplies& m_replies;
    uintptr_t m_client; // the client's end, when it is a socket of this process (found once)
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    std::vector<Packet> m_packets;
    std::mutex m_writeMutex;
    std::thread m_reader;
};
