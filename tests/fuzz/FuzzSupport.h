#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "TestDir.h"

// What the targets share: the process's scratch folder (removed at exit), the input as text and
// choices, and the loopback peer that replays the input over a connection.

// One scratch folder for the whole run; targets write their input files into it.
inline const TestDir& FuzzDir() {
    static const TestDir dir;
    return dir;
}

inline std::string FuzzText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Takes the first byte of the input as a choice (0 when empty) and moves past it.
inline uint8_t FuzzTakeByte(const uint8_t*& data, size_t& size) {
    if (size == 0) return 0;
    --size;
    return *data++;
}

// A listening socket on 127.0.0.1 at a free port (*port).
inline int FuzzLoopbackListener(uint16_t* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        __builtin_trap();
    *port = ntohs(address.sin_port);
    return fd;
}

// libFuzzer's once-a-second alarm interrupts blocking calls; they are repeated.
template <class Call> auto FuzzRetry(Call call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

inline int FuzzAccept(int listener) {
    return FuzzRetry([listener] { return ::accept(listener, nullptr, nullptr); });
}

// Writes the bytes, shuts the sending side, then reads until the peer closes, so that the peer sees
// every byte before the end of the stream (closing with unread bytes would reset the connection),
// and closes the connection.
inline void FuzzReplayAndClose(int connection, const char* data, size_t size) {
    for (size_t sent = 0; sent < size;) {
        const ssize_t n =
            FuzzRetry([&] { return ::send(connection, data + sent, size - sent, MSG_NOSIGNAL); });
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(connection, SHUT_WR);
    char sink[4096];
    while (FuzzRetry([&] { return ::recv(connection, sink, sizeof sink, 0); }) > 0) {
    }
    ::close(connection);
}
