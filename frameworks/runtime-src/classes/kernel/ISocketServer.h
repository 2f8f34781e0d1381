#pragma once

#include <cstdint>

// One TCP connection to a game server as its user sees it.
struct ISocketServer {
    // key: 128 bytes of UTF-16LE, zero-padded, or null for the default key.
    virtual bool Connect(const char* host, uint16_t port, const uint8_t* key) = 0;
    virtual bool Send(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t length) = 0;
    virtual void Close() = 0;
    virtual bool IsAlive() = 0;
    // Stored only: heartbeats are always sent.
    virtual void SetHeartbeatKeep(bool keep) = 0;
    // Receive time-out in milliseconds; 0 switches it off.
    virtual void SetDelayTime(int milliseconds) = 0;
    // Seconds to sleep after each pass of the receive loop.
    virtual void SetWaitTime(int seconds) = 0;
};
