#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

#include "KernelInterfaces.h"
#include "KernelMessage.h"

// The process-wide hub of the client's networking: workers post events, the main thread takes them
// one at a time; stopped socket services wait in the release list until they agree to go. One mutex
// guards the queue and the release list. The program's single instance comes from a static
// initialiser and lives until exit; tests may make instances of their own.
class CSocketService;

class CTulvanKernel : public ITulvanKernel, public IReleaseCash {
  public:
    CTulvanKernel() = default;
    CTulvanKernel(const CTulvanKernel&) = delete;
    CTulvanKernel& operator=(const CTulvanKernel&) = delete;

    bool PushMessage(uint16_t kind, uint32_t id, uint16_t mainCmd, uint16_t subCmd, const void* data,
                     uint16_t length) override;
    bool Initialize(void* reserved) override;
    const char* GetVersion() override;
    ISocketServer* CreateSocketService(int handlerId) override;
    void DispatchMessages(IMessageRespon* receiver, int count) override;
    void SetLog(ILog* log) override;
    void Shutdown(int timeoutMs) override;
    virtual ~CTulvanKernel();

    void PushRelease(IObj* object) override;

    // Passes the text to the log sink when one is set.
    void Log(const char* text);

    // The services made for this kernel (main thread), and their receive threads: RunEnded is the
    // last touch of the kernel by a receive thread.
    void Track(CSocketService* service);
    void Untrack(CSocketService* service);
    void RunStarted();
    void RunEnded();

  private:
    // Destroys every release-list entry that agrees; true when some entry stays. Under m_mutex.
    bool ReleaseWaitingLocked();

    std::deque<IObj*> m_pCashList;
    std::deque<KernelMessage*> m_messages;
    std::mutex m_mutex;
    // Set by the main thread, read by receive threads when they log.
    std::atomic<ILog*> m_pLog{nullptr};
    // Guards the services and the count of running receive threads; never taken with m_mutex
    // held by a receive thread (a service's destructor takes it under m_mutex).
    std::mutex m_runsMutex;
    std::condition_variable m_runsEnded;
    std::set<CSocketService*> m_services;
    int m_runs = 0;
};
