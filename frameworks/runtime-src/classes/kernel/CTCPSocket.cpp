/*
 * Implements the blocking TCP client that a socket service drives. Connect chooses a path by
 * whether the host reads as a dotted IPv4 address; both paths resolve with getaddrinfo using the
 * hints set in the constructor. Each path then creates a fresh socket for the resolved family,
 * connects, and frees the resolution before returning, so m_pResult holds a list only during a
 * connect. Poll and Recv serve the reading thread, and SendAll writes a whole buffer.
 * OnEventSocketClose only shuts the connection down.
 */
#include "CTCPSocket.h"

#include <cstdio>
#include <cstring>

namespace {

bool ParseDotted(const char* host, int fields[4]) {
    if (std::sscanf(host, "%d.%d.%d.%d", &fields[0], &fields[1], &fields[2], &fields[3]) != 4) return false;
    for (int i = 0; i < 4; ++i)
        if (fields[i] < 0 || fields[i] > 255) return false;
    return true;
}

} // namespace

// The hints allow any address family but only TCP streams. A failed platform socket start-up is
// printed, and construction still completes.
CTCPSocket::CTCPSocket() {
    FD_ZERO(&m_readSet);
    std::memset(&m_hints, 0, sizeof m_hints);
    m_hints.ai_family = AF_UNSPEC;
    m_hints.ai_socktype = SOCK_STREAM;
    m_hints.ai_protocol = IPPROTO_TCP;
    int rc = socket_compat::Startup();
    if (rc != 0) std::printf("WSAStartup failed: %d\n", rc);
}

CTCPSocket::~CTCPSocket() {
    FreeResolution();
    if (m_hSocket != INVALID_SOCKET) closesocket(m_hSocket);
}

void CTCPSocket::FreeResolution() {
    if (m_pResult) freeaddrinfo(m_pResult);
    m_pResult = nullptr;
}

bool CTCPSocket::OnEventSocketCreate(int family, int type, int protocol) {
    if (m_hSocket != INVALID_SOCKET) closesocket(m_hSocket);
    m_hSocket = ::socket(family, type, protocol);
    if (m_hSocket == INVALID_SOCKET) return false;
    if (socket_compat::SetBlocking(m_hSocket) != 0) {
        std::printf("OnEventSocketClose:%d", ::shutdown(m_hSocket, SHUT_BOTH));
        return false;
    }
    return true;
}

bool CTCPSocket::Connect(const char* host, uint16_t port) {
    int fields[4];
    // A literal IPv4 address takes the path that can rewrite it for an IPv6-only network; any
    // other host is resolved and connected as given.
    if (ParseDotted(host, fields)) return OnEventSocketConnetByIP(host, port);
    return ConnectByName(host, port);
}

bool CTCPSocket::ConnectByName(const char* host, uint16_t port) {
    char service[16];
    std::snprintf(service, sizeof service, "%u", unsigned(port));
    FreeResolution();
    int rc = getaddrinfo(host, service, &m_hints, &m_pResult);
    if (rc != 0) {
        m_pResult = nullptr;
        std::printf("getaddrinfo failed with error: %d\n", rc);
        return false;
    }
    bool connected = false;
    // Only the first resolved address is tried; a failure there ends the attempt even when the
    // list holds more.
    if (!OnEventSocketCreate(m_pResult->ai_family, SOCK_STREAM, 0)) {
        std::printf("OnEventSocketCreate fail");
    } else if (::connect(m_hSocket, m_pResult->ai_addr, static_cast<socklen_t>(m_pResult->ai_addrlen)) != 0) {
        connected = OnEventSocketConnet();
    } else {
        connected = true;
    }
    FreeResolution();
    return connected;
}

bool CTCPSocket::OnEventSocketConnetByIP(const char* ip, uint16_t port) {
    char service[16];
    std::snprintf(service, sizeof service, "%u", unsigned(port));
    FreeResolution();
    int rc = getaddrinfo(ip, service, &m_hints, &m_pResult);
    if (rc != 0) {
        m_pResult = nullptr;
        std::printf("getaddrinfo failed %d", rc);
        return false;
    }
    // The resolved family, not the text, decides the address form: on an IPv6-only network a
    // literal IPv4 host can come back as AF_INET6.
    int family = m_pResult->ai_family;
    bool connected = false;
    sockaddr_storage address;
    std::memset(&address, 0, sizeof address);
    socklen_t length = 0;
    if (!OnEventSocketCreate(family, SOCK_STREAM, 0)) {
        std::printf("OnEventSocketConnetByIP OnEventSocketCreate fail");
        FreeResolution();
        return false;
    }
    if (family == AF_INET6) {
        // An IPv6-only network reaches IPv4 hosts through the NAT64 prefix 64:ff9b::/96.
        int f[4] = {0, 0, 0, 0};
        ParseDotted(ip, f);
        char text[64];
        std::snprintf(text, sizeof text, "0064:ff9b:0000:0000:0000:0000:%02x%02x:%02x%02x", f[0], f[1], f[2],
                      f[3]);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        if (inet_pton(AF_INET6, text, &v6->sin6_addr) != 1) {
            std::printf("inet_pton fail %s", text);
            FreeResolution();
            return false;
        }
        length = sizeof(sockaddr_in6);
    } else if (family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        if (inet_pton(AF_INET, ip, &v4->sin_addr) != 1) {
            std::printf("inet_aton fail %s", ip);
            FreeResolution();
            return false;
        }
        length = sizeof(sockaddr_in);
    } else {
        std::printf("getaddrinfo unknow ai_family with %d\n", family);
        FreeResolution();
        return false;
    }
    if (::connect(m_hSocket, reinterpret_cast<sockaddr*>(&address), length) != 0)
        connected = OnEventSocketConnet();
    else
        connected = true;
    FreeResolution();
    return connected;
}

bool CTCPSocket::OnEventSocketConnet() {
    // Waits for the connection only when the last error equals 10036 and the handle fits a select
    // set. It allows up to 10 s for writability and then counts the connect as done only if
    // SO_ERROR reads zero.
    if (socket_compat::LastError() == 10036 && socket_compat::Selectable(m_hSocket)) {
        fd_set writeSet;
        FD_ZERO(&writeSet);
        FD_SET(m_hSocket, &writeSet);
        timeval wait = {10, 0};
        if (::select(m_hSocket + 1, nullptr, &writeSet, nullptr, &wait) > 0) {
            int pending = 0;
            socklen_t size = sizeof pending;
            if (::getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&pending), &size) ==
                    0 &&
                pending == 0)
                return true;
            std::printf("OnEventSocketConnet getsockopt error:%d", pending);
        }
    }
    std::printf("OnEventSocketConnet error:%d", socket_compat::LastError());
    return false;
}

int CTCPSocket::Poll() {
    if (m_hSocket == INVALID_SOCKET || !socket_compat::Selectable(m_hSocket)) return -1;
    FD_ZERO(&m_readSet);
    FD_SET(m_hSocket, &m_readSet);
    // A 100-microsecond wait, so Poll returns almost at once and the caller's loop decides how
    // often it polls.
    timeval wait = {0, 100};
    int rc = ::select(m_hSocket + 1, &m_readSet, nullptr, nullptr, &wait);
    if (rc < 0) return -1;
    if (rc == 0) return 0;
    if (m_hSocket == INVALID_SOCKET) return -1;
    // -3 covers select reporting readiness without this handle in the read set.
    return FD_ISSET(m_hSocket, &m_readSet) ? -2 : -3;
}

int CTCPSocket::Recv(char* buffer, int count, int flags) {
    if (m_hSocket == INVALID_SOCKET) return -1;
    return static_cast<int>(::recv(m_hSocket, buffer, count, flags));
}

bool CTCPSocket::SendAll(const char* bytes, int count, int flags) {
    if (m_hSocket == INVALID_SOCKET) return false;
    // A zero-length send succeeds with nothing written; a negative count fails.
    if (count <= 0) return count == 0;
    int sent = 0;
    while (sent < count) {
        auto rc = ::send(m_hSocket, bytes + sent, count - sent, flags | socket_compat::kNoSignal);
        // A short write continues from the new offset; a zero or negative return ends the send as
        // failed, and the bytes already sent stay on the wire.
        if (rc <= 0) return false;
        sent += static_cast<int>(rc);
    }
    return true;
}

int CTCPSocket::OnEventSocketClose() {
    int rc = 0;
    if (m_hSocket != INVALID_SOCKET) rc = ::shutdown(m_hSocket, SHUT_BOTH);
    std::printf("OnEventSocketClose:%d", rc);
    return rc;
}
