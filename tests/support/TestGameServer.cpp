#include "TestGameServer.h"

#include <stdexcept>

#include "socket_compat.h"

namespace {
SOCKET AsSocket(uintptr_t handle) {
    return static_cast<SOCKET>(handle);
}
} // namespace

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
    if (listener == INVALID_SOCKET ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0)
        throw std::runtime_error("test game server cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread(&TestGameServer::AcceptLoop, this);
}

TestGameServer::~TestGameServer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    // Windows does not wake a blocked accept on shutdown; closing the socket does (on POSIX it may not).
#ifdef _WIN32
    closesocket(AsSocket(m_listener));
    m_acceptThread.join();
#else
    ::shutdown(AsSocket(m_listener), SHUT_BOTH);
    m_acceptThread.join();
    closesocket(AsSocket(m_listener));
#endif
    // A test may still hold a connection; its reader, which reads the server's replies, ends now.
    for (auto& connection : m_connections)
        connection->Stop();
}

void TestGameServer::SetCloseCommand(uint16_t mainCmd, uint16_t subCmd) {
    m_replies.closeMain = mainCmd;
    m_replies.closeSub = subCmd;
}

void TestGameServer::AcceptLoop() {
    while (true) {
        const SOCKET fd = ::accept(AsSocket(m_listener), nullptr, nullptr);
        if (fd == INVALID_SOCKET) return;
        auto connection = std::make_shared<TestGameConnection>(static_cast<uintptr_t>(fd), m_replies);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) return; // the connection, never handed out, closes as it goes
        m_connections.push_back(std::move(connection));
        m_changed.notify_all();
    }
}

std::shared_ptr<TestGameConnection> TestGameServer::Accept(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_changed.wait_for(lock, timeout, [this] { return m_handedOut < m_connections.size(); }))
        return nullptr;
    return m_connections[m_handedOut++];
}

size_t TestGameServer::Connections() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections.size();
}
