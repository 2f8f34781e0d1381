// Bytes from a game server through the socket service's receive loop: a loopback peer accepts the
// service's connection, writes the input and closes; the service frames, decodes and posts what it
// can, ends its run, and is closed and destroyed as the kernel does it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "CSocketService.h"
#include "CTulvanKernel.h"
#include "FuzzSupport.h"
#include "KernelMessage.h"
#include "base/Director.h"
#include "base/Scheduler.h"

namespace {

// Destruction ends a service's life; the probe makes it visible.
class ProbeService : public CSocketService {
  public:
    ProbeService(CTulvanKernel* kernel, std::atomic<bool>* destroyed) : CSocketService(1, kernel), m_destroyed(destroyed) {}
    ~ProbeService() override { *m_destroyed = true; }

  private:
    std::atomic<bool>* m_destroyed;
};

class Receiver : public IMessageRespon {
  public:
    void OnMessage(KernelMessage* message) override {
        if (message->kind == kMsgSocketData && message->length > 0) sum += message->data[message->length - 1];
        if (message->kind == kMsgSocketConnected) ++connected;
    }
    unsigned sum = 0;
    int connected = 0;
};

void Serve(int connection, const uint8_t* data, size_t size, std::atomic<bool>* done) {
    FuzzReplayAndClose(connection, reinterpret_cast<const char*>(data), size);
    *done = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint16_t port = 0;
    static const int listener = FuzzLoopbackListener(&port);
    static CTulvanKernel* const kernel = [] {
        cocos2d::Director::getInstance();
        return new CTulvanKernel();
    }();
    std::atomic<bool> destroyed{false};
    auto* service = new ProbeService(kernel, &destroyed);
    if (!service->Connect("127.0.0.1", port, nullptr)) __builtin_trap();
    const int connection = FuzzAccept(listener);
    if (connection < 0) __builtin_trap();
    std::atomic<bool> served{false};
    std::thread peer(Serve, connection, data, size, &served);
    Receiver receiver;
    bool closed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!destroyed) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Which side stalled: the peer still writing or draining, or the service not ending.
            std::fprintf(stderr, "no end after 20 s: peer done %d, closed %d, connected reports %d\n", served.load(),
                         closed, receiver.connected);
            __builtin_trap();
        }
        kernel->DispatchMessages(&receiver, 0);
        cocos2d::Director::getInstance()->getScheduler()->runPostedFunctions();
        // The service shuts its side of the connection as its run ends; the script then closes it, as
        // on a lost connection.
        if (!closed && served) {
            service->Close();
            closed = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    peer.join();
    kernel->DispatchMessages(&receiver, 0);
    return 0;
}
