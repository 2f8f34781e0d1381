#pragma once

#include <cstdint>

#include "socket_compat.h"

// The thin TCP client of one game-server connection: a blocking socket connected to a dotted IPv4
// address (through NAT64 when only IPv6 is offered) or to a resolved host name. Failures are printed
// on the standard output and returned as false or negative results. No lock: the receive thread
// polls and receives while the main thread may send.
class CTCPSocket {
  public:
    CTCPSocket();
    virtual ~CTCPSocket();

    CTCPSocket(const CTCPSocket&) = delete;
    CTCPSocket& operator=(const CTCPSocket&) = delete;

    // A new blocking socket; it replaces (and releases) the one held before.
    bool OnEventSocketCreate(int family, int type, int protocol);
    bool Connect(const char* host, uint16_t port);
    bool OnEventSocketConnetByIP(const char* ip, uint16_t port);
    // After a failed connect: true when the connection came up after all.
    bool OnEventSocketConnet();
    bool ConnectByName(const char* host, uint16_t port);
    // -1 error, 0 nothing to read, -2 readable, -3 neither.
    int Poll();
    // Bytes received, 0 when the peer closed, -1 on error or without a socket.
    int Recv(char* buffer, int count, int flags);
    bool SendAll(const char* bytes, int count, int flags);
    // Shuts the connection down in both directions; the handle stays until replaced or destroyed.
    int OnEventSocketClose();

  private:
    void FreeResolution();

    SOCKET m_hSocket = INVALID_SOCKET;
    fd_set m_readSet;
    addrinfo* m_pResult = nullptr;
    addrinfo m_hints;
};
