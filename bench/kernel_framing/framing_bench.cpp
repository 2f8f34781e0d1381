// The socket service's receive loop framing a burst of 2,000 packets of 208 bytes on loopback until
// the last one is posted, against its anchor in the same run: a raw recv loop reading the same byte
// stream from the same server over loopback into one area until every byte is in. Both move the same
// bytes through the same kernel path; the service adds what framing needs on top (a poll and a read
// for each header and each body, decoding, a queued copy of each body). "ratio_vs_raw_read" is the
// service's time over the anchor's.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <sys/socket.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CSocketService.h"
#include "CTulvanKernel.h"
#include "KernelMessage.h"
#include "TestGameServer.h"

namespace {

constexpr int kPackets = 2000;
constexpr size_t kBody = 200;
double g_anchorNs = 0;

std::vector<uint8_t> Burst() {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> body(kBody, 0x33);
    for (int i = 0; i < kPackets; ++i) {
        auto packet = TestGameServer::Encode(uint16_t(1 + i % 100), 1, body);
        bytes.insert(bytes.end(), packet.begin(), packet.end());
    }
    return bytes;
}

// Destruction by the kernel's release list is the end of a service; the probe makes it visible.
class ProbeService : public CSocketService {
  public:
    ProbeService(CTulvanKernel* kernel, std::atomic<bool>* destroyed)
        : CSocketService(1, kernel), m_destroyed(destroyed) {}
    ~ProbeService() override { *m_destroyed = true; }

  private:
    std::atomic<bool>* m_destroyed;
};

struct Counter : IMessageRespon {
    void OnMessage(KernelMessage* m) override { count += m->kind == kMsgSocketData; }
    long count = 0;
};

void BM_RawReadAnchor(benchmark::State& state) {
    TestGameServer server;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.port());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        !server.WaitForClient(std::chrono::seconds(10))) {
        state.SkipWithError("no loopback connection");
        return;
    }
    const std::vector<uint8_t> burst = Burst();
    std::vector<uint8_t> area(65536);
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::thread writer([&] { server.SendRaw(burst); });
        size_t got = 0;
        while (got < burst.size()) {
            ssize_t n = ::recv(fd, area.data(), area.size(), 0);
            if (n <= 0) break;
            got += size_t(n);
        }
        writer.join();
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    ::close(fd);
    g_anchorNs = state.iterations() ? total / double(state.iterations()) : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(burst.size()));
}
BENCHMARK(BM_RawReadAnchor)->UseRealTime();

void BM_ServiceFraming(benchmark::State& state) {
    TestGameServer server;
    CTulvanKernel kernel;
    Counter counter;
    std::atomic<bool> destroyed{false};
    auto* service = new ProbeService(&kernel, &destroyed);
    if (!service->Connect("127.0.0.1", server.port(), nullptr)) {
        delete service;
        state.SkipWithError("the service did not start");
        return;
    }
    if (!server.WaitForPackets(1, std::chrono::seconds(10))) state.SkipWithError("no loopback connection");
    const std::vector<uint8_t> burst = Burst();
    double total = 0;
    for (auto _ : state) {
        counter.count = 0;
        auto start = std::chrono::steady_clock::now();
        std::thread writer([&] { server.SendRaw(burst); });
        // The main thread's side: dispatch in small batches and give the processor up when a batch
        // found nothing, as a frame loop would, so that it does not hammer the queue's lock.
        while (counter.count < kPackets) {
            const long before = counter.count;
            kernel.DispatchMessages(&counter, 64);
            if (counter.count == before) std::this_thread::yield();
        }
        writer.join();
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    double ns = state.iterations() ? total / double(state.iterations()) : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(burst.size()));
    if (g_anchorNs > 0) state.counters["ratio_vs_raw_read"] = ns / g_anchorNs;
    // The service leaves through the kernel's release list once its run has ended.
    service->Close();
    while (!destroyed)
        kernel.DispatchMessages(&counter, 1);
}
BENCHMARK(BM_ServiceFraming)->UseRealTime();

} // namespace
