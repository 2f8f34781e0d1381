#pragma once

// The TCP client speaks BSD sockets, which Winsock mirrors. This header hides the few differences:
// the handle type, closesocket, the start-up call, the blocking switch and the last-error codes,
// which are reported in Winsock's numbering everywhere so that 10036 keeps meaning "in progress".

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

namespace socket_compat {
constexpr int kNoSignal = 0;
// Winsock starts once for the process (and stays up: sockets live until exit); every caller gets
// the result of that one start.
inline int Startup() {
    static const int result = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    return result;
}
inline int LastError() {
    return WSAGetLastError();
}
inline bool Selectable(SOCKET) {
    return true;
}
inline int SetBlocking(SOCKET s) {
    u_long nonBlocking = 0;
    return ioctlsocket(s, FIONBIO, &nonBlocking);
}
} // namespace socket_compat

#define SHUT_BOTH SD_BOTH

#else
#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;
#define SHUT_BOTH SHUT_RDWR

inline int closesocket(SOCKET s) {
    return ::close(s);
}

namespace socket_compat {
// A peer that has gone must give an error result, never end the process with SIGPIPE.
constexpr int kNoSignal = MSG_NOSIGNAL;

inline int Startup() {
    return 0;
}

// errno in Winsock's numbering (WSAE* = 10000 + the BSD number for the socket errors).
inline int LastError() {
    switch (errno) {
    case EINTR:
        return 10004;
    case EBADF:
        return 10009;
    case EACCES:
        return 10013;
    case EFAULT:
        return 10014;
    case EINVAL:
        return 10022;
    case EMFILE:
        return 10024;
    case EWOULDBLOCK:
        return 10035;
    case EINPROGRESS:
        return 10036;
    case EALREADY:
        return 10037;
    case ENOTSOCK:
        return 10038;
    case EMSGSIZE:
        return 10040;
    case EAFNOSUPPORT:
        return 10047;
    case EADDRINUSE:
        return 10048;
    case EADDRNOTAVAIL:
        return 10049;
    case ENETDOWN:
        return 10050;
    case ENETUNREACH:
        return 10051;
    case ECONNABORTED:
        return 10053;
    case ECONNRESET:
        return 10054;
    case ENOBUFS:
        return 10055;
    case EISCONN:
        return 10056;
    case ENOTCONN:
        return 10057;
    case EPIPE:
        return 10058;
    case ETIMEDOUT:
        return 10060;
    case ECONNREFUSED:
        return 10061;
    case EHOSTUNREACH:
        return 10065;
    default:
        return errno;
    }
}

// select() can only watch descriptors below FD_SETSIZE; Winsock's sets hold handles instead.
inline bool Selectable(SOCKET s) {
    return s >= 0 && s < FD_SETSIZE;
}

inline int SetBlocking(SOCKET s) {
    int nonBlocking = 0;
    return ::ioctl(s, FIONBIO, &nonBlocking);
}
} // namespace socket_compat
#endif
