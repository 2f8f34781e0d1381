#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "ISocketServer.h"
#include "KernelInterfaces.h"

class CTCPSocket;
class CTulvanKernel;

// One TCP connection to a game server, seen from the kernel's side. Connect starts a receive thread
// (joined when the service is destroyed, the kernel counts it until its end) that connects, says hello, posts the connected event and then frames, decodes and
// posts every packet, sending heartbeats and watching the receive time-out. When its run ends the
// service hands itself to the kernel, which destroys it once the script has closed it too.
class CSocketService : public IObj, public ISocketServer {
  public:
    enum SocketServiceRunErrorCode {
        kRunErrSocketCreate = 1,
        kRunErrHelloSend = 2,
        kRunErrConnect = 3,
        kRunErrReceive = 5,
        kRunErrTimeout = 6,
        kRunErrNoKernel = 8,
        kRunErrHeartbeatSend = 9,
    };

    // Milliseconds; only differences are used. Tests inject their own clock.
    using Clock = std::function<int64_t()>;
    static constexpr int64_t kHeartbeatIntervalMs = 15000;
    static constexpr int kDefaultDelayTimeMs = 90000;
    static constexpr size_t kHostSize = 256;
    static constexpr size_t kKeySize = 128;

    // The local time in milliseconds since the epoch.
    static int64_t GetLocalTimeMs();

    CSocketService(int handlerId, CTulvanKernel* kernel, Clock clock = &CSocketService::GetLocalTimeMs);
    CSocketService(const CSocketService&) = delete;
    CSocketService& operator=(const CSocketService&) = delete;

    bool CanRelease() override;
    ~CSocketService() override;

    bool Connect(const char* host, uint16_t port, const uint8_t* key) override;
    bool Send(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t length) override;
    void Close() override;
    bool IsAlive() override;
    void SetHeartbeatKeep(bool keep) override;
    void SetDelayTime(int milliseconds) override;
    void SetWaitTime(int seconds) override;

  private:
    void Run();
    void Loop();
    void OnRunEnd();
    // Gives the service to the kernel's release list once it will post nothing more; before that it
    // posts the note that its handler is done with, behind every event it posted.
    void HandOver();
    // Frames, encodes and writes one packet under the send lock.
    bool SendPacket(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t length);
    static void NotifyConnectionFailed();

    std::atomic<bool> m_bAlive{true};
    std::atomic<bool> m_bRunning{false};
    char m_szHost[kHostSize] = {};
    uint16_t m_wPort = 0;
    int m_nId;
    uint8_t m_szKey[kKeySize] = {};
    bool m_bHeartbeatKeep = false;
    std::atomic<int> m_nDelayTime{kDefaultDelayTimeMs};
    CTulvanKernel* m_pMsgHandler;
    CTCPSocket* m_pSocket = nullptr;
    std::atomic<int> m_nWaitTime{-1};
    // True once the hello has gone out: script packets never precede it or race the connect.
    std::atomic<bool> m_bLinked{false};
    // Main thread only: a never-connected service has been given to the release list by Close.
    bool m_bHandedOver = false;
    std::mutex m_sendMutex;
    Clock m_clock;
    std::thread m_thread;
};
