#include "TestGameServer.h"

#include <cstring>
#include <stdexcept>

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
} // namespace

struct TestGameServer::Connection {
    SOCKET fd = INVALID_SOCKET;
    SOCKET client = INVALID_SOCKET; // the client's end, when it is a socket of this process (found once)
    bool open = true;
    std::vector<Packet> packets;
    std::thread reader;
    std::mutex writeMutex;
};

TestGameServer::TestGameServer() {
    socket_compat::Startup();
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, 0);
    m_listener = static_cast<uintptr_t>(listener);
#ifndef _WIN32
    // Windows would let a second socket take the port while this one listens on it.
    int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (listener == INVALID_SOCKET || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0)
        throw std::runtime_error("test game server cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread(&TestGameServer::AcceptLoop, this);
}

TestGameServer::~TestGameServer() {
    m_stopping = true;
    // Windows does not wake a blocked accept on shutdown; closing the socket does (on POSIX it may not).
#ifdef _WIN32
    closesocket(AsSocket(m_listener));
    m_acceptThread.join();
#else
    ::shutdown(AsSocket(m_listener), SHUT_BOTH);
    m_acceptThread.join();
    closesocket(AsSocket(m_listener));
#endif
    std::vector<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connections = m_connections;
    }
    for (auto& connection : connections) {
        ::shutdown(connection->fd, SHUT_BOTH);
        connection->reader.join();
        closesocket(connection->fd);
    }
}

void TestGameServer::SetCloseCommand(uint16_t mainCmd, uint16_t subCmd) {
    m_closeMain = mainCmd;
    m_closeSub = subCmd;
}

std::vector<uint8_t> TestGameServer::Encode(uint16_t mainCmd, uint16_t subCmd,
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

void TestGameServer::AcceptLoop() {
    while (!m_stopping) {
        const SOCKET fd = ::accept(AsSocket(m_listener), nullptr, nullptr);
        if (fd == INVALID_SOCKET) return;
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        std::lock_guard<std::mutex> lock(m_mutex);
        connection->reader = std::thread(&TestGameServer::ReadLoop, this, connection.get());
        m_connections.push_back(connection);
        m_changed.notify_all();
    }
}

namespace {
bool ReadExactly(SOCKET fd, uint8_t* into, size_t count) {
    size_t got = 0;
    while (got < count) {
        const auto n = ::recv(fd, reinterpret_cast<char*>(into + got), static_cast<int>(count - got), 0);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}
} // namespace

void TestGameServer::ReadLoop(Connection* connection) {
    std::vector<uint8_t> area(kPacketAreaSize);
    while (true) {
        if (!ReadExactly(connection->fd, area.data(), 4)) break;
        uint32_t size = area[2] | (area[3] << 8);
        if (size < kMinPacketSize || size > kMaxReceivePacketSize) break;
        if (!ReadExactly(connection->fd, area.data() + 4, size - 4)) break;
        DecodePacket(area.data(), size);
        Packet packet;
        packet.flags = area[0];
        packet.check = area[1];
        packet.mainCmd = static_cast<uint16_t>(area[4] | (area[5] << 8));
        packet.subCmd = static_cast<uint16_t>(area[6] | (area[7] << 8));
        packet.body.assign(area.begin() + kPacketHeaderSize, area.begin() + size);
        bool isOwn = packet.mainCmd == 0 && (packet.subCmd == 1 || packet.subCmd == 2);
        bool isClose = packet.mainCmd == m_closeMain && packet.subCmd == m_closeSub;
        if (m_echo && !isOwn && !isClose) {
            std::vector<uint8_t> reply = Encode(packet.mainCmd, packet.subCmd, packet.body);
            std::lock_guard<std::mutex> lock(connection->writeMutex);
            ::send(connection->fd, reinterpret_cast<const char*>(reply.data()), static_cast<int>(reply.size()),
                   socket_compat::kNoSignal);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            connection->packets.push_back(std::move(packet));
            m_changed.notify_all();
        }
        if (isClose) {
            ::shutdown(connection->fd, SHUT_BOTH);
            break;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    connection->open = false;
    m_changed.notify_all();
}

std::shared_ptr<TestGameServer::Connection> TestGameServer::Latest() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections.empty() ? nullptr : m_connections.back();
}

bool TestGameServer::WaitForClient(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return !m_connections.empty(); });
}

bool TestGameServer::WaitForPackets(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        return !m_connections.empty() && m_connections.back()->packets.size() >= count;
    });
}

bool TestGameServer::WaitForDisconnect(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout,
                              [&] { return !m_connections.empty() && !m_connections.back()->open; });
}

namespace {
bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

// The socket of this process whose own address is `local` and whose peer is `remote`; none if none.
// POSIX: clients poll with select, so their descriptors lie below FD_SETSIZE. Windows: socket handles
// are kernel handles, multiples of 4, and a test process holds few.
bool IsSocketBetween(SOCKET fd, const sockaddr_in& local, const sockaddr_in& remote) {
    sockaddr_in own{}, peer{};
    socklen_t length = sizeof own;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) != 0 || !SameAddress(own, local))
        return false;
    length = sizeof peer;
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && SameAddress(peer, remote);
}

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

bool TestGameServer::WaitForClientToRead(std::chrono::milliseconds timeout) {
    auto connection = Latest();
    if (!connection) return false;
    sockaddr_in server{}, client{};
    socklen_t length = sizeof server;
    if (::getsockname(connection->fd, reinterpret_cast<sockaddr*>(&server), &length) != 0) return false;
    length = sizeof client;
    if (::getpeername(connection->fd, reinterpret_cast<sockaddr*>(&client), &length) != 0) return false;
    // Found once per connection; a handle closed and reused meanwhile is looked for again.
    if (connection->client == INVALID_SOCKET || !IsSocketBetween(connection->client, client, server))
        connection->client = FindLocalSocket(client, server);
    const SOCKET clientFd = connection->client;
    if (clientFd == INVALID_SOCKET) return false;
    auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Acknowledged bytes have reached the client's socket; none left there means the client read them.
        int unacknowledged = 0, unread = 0;
        if (!Unacknowledged(connection->fd, &unacknowledged) || !Unread(clientFd, &unread)) return false;
        if (unacknowledged == 0 && unread == 0) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

size_t TestGameServer::CountPackets(uint16_t mainCmd, uint16_t subCmd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t count = 0;
    if (!m_connections.empty())
        for (const Packet& packet : m_connections.back()->packets)
            count += packet.mainCmd == mainCmd && packet.subCmd == subCmd;
    return count;
}

std::vector<TestGameServer::Packet> TestGameServer::Packets() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections.empty() ? std::vector<Packet>{} : m_connections.back()->packets;
}

size_t TestGameServer::Connections() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections.size();
}

bool TestGameServer::SendPacket(uint16_t mainCmd, uint16_t subCmd, const std::vector<uint8_t>& body) {
    return SendRaw(Encode(mainCmd, subCmd, body));
}

bool TestGameServer::SendRaw(const std::vector<uint8_t>& bytes) {
    auto connection = Latest();
    if (!connection) return false;
    std::lock_guard<std::mutex> lock(connection->writeMutex);
    size_t sent = 0;
    while (sent < bytes.size()) {
        const auto n = ::send(connection->fd, reinterpret_cast<const char*>(bytes.data() + sent),
                              static_cast<int>(bytes.size() - sent), socket_compat::kNoSignal);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void TestGameServer::CloseClient() {
    if (auto connection = Latest()) ::shutdown(connection->fd, SHUT_BOTH);
}
