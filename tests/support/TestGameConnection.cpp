#include "TestGameConnection.h"

#include <cstring>

#include "PacketCodec.h"
#include "socket_compat.h"

#ifndef _WIN32
#include <linux/sockios.h>
#include <netinet/tcp.h>
#endif

namespace {
SOCKET AsSocket(uintptr_t handle) {
    return static_cast<SOCKET>(handle);
}

bool ReadExactly(SOCKET fd, uint8_t* into, size_t count) {
    size_t got = 0;
    while (got < count) {
        const auto n = ::recv(fd, reinterpret_cast<char*>(into + got), static_cast<int>(count - got), 0);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool SendAll(SOCKET fd, const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const auto n = ::send(fd, reinterpret_cast<const char*>(bytes.data() + sent),
                              static_cast<int>(bytes.size() - sent), socket_compat::kNoSignal);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

// The socket of this process whose own address is `local` and whose peer is `remote`; none if none.
bool IsSocketBetween(SOCKET fd, const sockaddr_in& local, const sockaddr_in& remote) {
    sockaddr_in own{}, peer{};
    socklen_t length = sizeof own;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) != 0 || !SameAddress(own, local))
        return false;
    length = sizeof peer;
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && SameAddress(peer, remote);
}

// POSIX: clients poll with select, so their descriptors lie below FD_SETSIZE. Windows: socket handles
// are kernel handles, multiples of 4, and a test process holds few.
SOCKET FindLocalSocket(const sockaddr_in& local, const sockaddr_in& remote) {
#ifdef _WIN32
    for (SOCKET fd = 4; fd < 0x10000; fd += 4) {
#else
    for (SOCKET fd = 0; fd < FD_SETSIZE; ++fd) {
#endif
        if (IsSocketBetween(fd, local, remote)) return fd;
    }
    return INVALID_SOCKET;
}

// Bytes this end has sent that its peer has not yet acknowledged.
bool Unacknowledged(SOCKET fd, int* count) {
#ifdef _WIN32
    // Winsock cannot tell; a loopback send has reached the peer's socket when it returns (under Wine
    // too, whose sockets are the host's).
    (void)fd;
    *count = 0;
    return true;
#else
    return ::ioctl(fd, SIOCOUTQ, count) == 0;
#endif
}

bool Unread(SOCKET fd, int* count) {
#ifdef _WIN32
    u_long pending = 0;
    const bool ok = ::ioctlsocket(fd, FIONREAD, &pending) == 0;
    *count = static_cast<int>(pending);
    return ok;
#else
    return ::ioctl(fd, FIONREAD, count) == 0;
#endif
}
} // namespace

std::vector<uint8_t> TestGameConnection::Encode(uint16_t mainCmd, uint16_t subCmd,
                                                const std::vector<uint8_t>& body) {
    std::vector<uint8_t> bytes(kPacketHeaderSize + body.size());
    auto size = static_cast<uint16_t>(bytes.size());
    bytes[2] = static_cast<uint8_t>(size & 0xFF);
    bytes[3] = static_cast<uint8_t>(size >> 8);
    bytes[4] = static_cast<uint8_t>(mainCmd & 0xFF);
    bytes[5] = static_cast<uint8_t>(mainCmd >> 8);
    bytes[6] = static_cast<uint8_t>(subCmd & 0xFF);
    bytes[7] = static_cast<uint8_t>(subCmd >> 8);
    if (!body.empty()) std::memcpy(bytes.data() + kPacketHeaderSize, body.data(), body.size());
    EncodePacket(bytes.data(), size);
    return bytes;
}

TestGameConnection::TestGameConnection(uintptr_t socket, const TestGameReplies& replies)
    : m_socket(socket), m_replies(replies), m_client(static_cast<uintptr_t>(INVALID_SOCKET)) {
    int yes = 1;
    ::setsockopt(AsSocket(m_socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes),
                 sizeof yes);
    m_reader = std::thread(&TestGameConnection::ReadLoop, this);
}

TestGameConnection::~TestGameConnection() {
    Stop();
    closesocket(AsSocket(m_socket));
}

void TestGameConnection::Stop() {
    Close();
    if (m_reader.joinable()) m_reader.join();
}

void TestGameConnection::ReadLoop() {
    const SOCKET fd = AsSocket(m_socket);
    std::vector<uint8_t> area(kPacketAreaSize);
    while (true) {
        if (!ReadExactly(fd, area.data(), 4)) break;
        uint32_t size = area[2] | (area[3] << 8);
        if (size < kMinPacketSize || size > kMaxReceivePacketSize) break;
        if (!ReadExactly(fd, area.data() + 4, size - 4)) break;
        DecodePacket(area.data(), size);
        Packet packet;
        packet.flags = area[0];
        packet.check = area[1];
        packet.mainCmd = static_cast<uint16_t>(area[4] | (area[5] << 8));
        packet.subCmd = static_cast<uint16_t>(area[6] | (area[7] << 8));
        packet.body.assign(area.begin() + kPacketHeaderSize, area.begin() + size);
        bool isOwn = packet.mainCmd == 0 && (packet.subCmd == 1 || packet.subCmd == 2);
        bool isClose = packet.mainCmd == m_replies.closeMain && packet.subCmd == m_replies.closeSub;
        if (m_replies.echo && !isOwn && !isClose) {
            std::lock_guard<std::mutex> lock(m_writeMutex);
            SendAll(fd, Encode(packet.mainCmd, packet.subCmd, packet.body));
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_packets.push_back(std::move(packet));
            m_changed.notify_all();
        }
        if (isClose) {
            ::shutdown(fd, SHUT_BOTH);
            break;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
    m_changed.notify_all();
}

bool TestGameConnection::WaitForPackets(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_packets.size() >= count; });
}

bool TestGameConnection::WaitForDisconnect(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return !m_open; });
}

bool TestGameConnection::WaitForClientToRead(std::chrono::milliseconds timeout) {
    const SOCKET fd = AsSocket(m_socket);
    sockaddr_in server{}, client{};
    socklen_t length = sizeof server;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&server), &length) != 0) return false;
    length = sizeof client;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&client), &length) != 0) return false;
    // Found once; a handle closed and reused meanwhile is looked for again.
    if (AsSocket(m_client) == INVALID_SOCKET || !IsSocketBetween(AsSocket(m_client), client, server))
        m_client = static_cast<uintptr_t>(FindLocalSocket(client, server));
    const SOCKET clientFd = AsSocket(m_client);
    if (clientFd == INVALID_SOCKET) return false;
    auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Acknowledged bytes have reached the client's socket; none left there means the client read them.
        int unacknowledged = 0, unread = 0;
        if (!Unacknowledged(fd, &unacknowledged) || !Unread(clientFd, &unread)) return false;
        if (unacknowledged == 0 && unread == 0) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::vector<TestGameConnection::Packet> TestGameConnection::Packets() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_packets;
}

size_t TestGameConnection::CountPackets(uint16_t mainCmd, uint16_t subCmd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t count = 0;
    for (const Packet& packet : m_packets)
        count += packet.mainCmd == mainCmd && packet.subCmd == subCmd;
    return count;
}

bool TestGameConnection::SendPacket(uint16_t mainCmd, uint16_t subCmd, const std::vector<uint8_t>& body) {
    return SendRaw(Encode(mainCmd, subCmd, body));
}

bool TestGameConnection::SendRaw(const std::vector<uint8_t>& bytes) {
    {
        // A write to a connection the client has closed may still succeed; the reader has seen the end.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open) return false;
    }
    std::lock_guard<std::mutex> lock(m_writeMutex);
    return SendAll(AsSocket(m_socket), bytes);
}

void TestGameConnection::Close() {
    ::shutdown(AsSocket(m_socket), SHUT_BOTH);
}
