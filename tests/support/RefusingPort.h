#pragma once

#include <cstdint>

#include "socket_compat.h"

// A loopback port that is bound but not listening: connections to it are refused, and no other
// process can take it while this object lives.
class RefusingPort {
  public:
    RefusingPort() {
        socket_compat::Startup();
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (_socket != INVALID_SOCKET && ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            _port = ntohs(address.sin_port);
    }
    ~RefusingPort() {
        if (_socket != INVALID_SOCKET) closesocket(_socket);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    // 0 when no port could be bound.
    uint16_t port() const { return _port; }

  private:
    SOCKET _socket = INVALID_SOCKET;
    uint16_t _port = 0;
};
