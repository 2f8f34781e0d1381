#pragma once

#include <cstdint>

struct KernelMessage;
struct ISocketServer;

// Where workers post their events; any thread.
struct IMsgHandler {
    virtual bool PushMessage(uint16_t kind, uint32_t id, uint16_t mainCmd, uint16_t subCmd, const void* data,
                             uint16_t length) = 0;
};

// The receiving end of dispatched kernel messages (main thread).
struct IMessageRespon {
    virtual void OnMessage(KernelMessage* message) = 0;
};

// The kernel's log sink.
struct ILog {
    virtual void Log(const char* text) = 0;
};

// An object that waits in the kernel's release list until it agrees to be destroyed. The kernel
// destroys it through this interface, hence the virtual destructor.
struct IObj {
    virtual bool CanRelease() = 0;
    virtual ~IObj() = default;
};

struct IReleaseCash {
    virtual void PushRelease(IObj* object) = 0;
};

// The kernel as its users reach it through GetTulvanKernel.
struct ITulvanKernel : IMsgHandler {
    virtual bool Initialize(void* reserved) = 0;
    virtual const char* GetVersion() = 0;
    virtual ISocketServer* CreateSocketService(int handlerId) = 0;
    // max(count, 1) passes, each freeing every release-list entry that agrees and delivering at most
    // one message; main thread only.
    virtual void DispatchMessages(IMessageRespon* receiver, int count) = 0;
    virtual void SetLog(ILog* log) = 0;
    // At quit (main thread): closes every socket service, waits up to timeoutMs for their receive
    // threads to end and destroys the services that may go, so no thread outlives the program's exit.
    virtual void Shutdown(int timeoutMs) = 0;
};

#ifdef _WIN32
#define TULVAN_KERNEL_EXPORT __declspec(dllexport)
#else
#define TULVAN_KERNEL_EXPORT __attribute__((visibility("default")))
#endif

// The kernel's single instance, made before the entry point; null if that failed.
extern "C" TULVAN_KERNEL_EXPORT ITulvanKernel* GetTulvanKernel();
