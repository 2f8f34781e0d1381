// The socket service's receive loop framing a burst of 2,000 packets of 208 bytes on loopback until
// the last one is dispatched, against its anchor: a raw recv loop reading the same byte stream from a
// server of the same kind over loopback into one area until every byte is in. Both move the same
// bytes through the same kernel path; the service adds what framing needs on top (the polls and reads
// of its read-ahead, decoding, a queued copy of each body, the main thread's dispatch). The two run in
// turn in every iteration (TimedPair), so that a loaded machine weighs on both alike;
// "ratio_vs_raw_read" is the service's time over the anchor's.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <sys/socket.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BenchTiming.h"
#include "CSocketService.h"
#include "CTulvanKernel.h"
#include "KernelMessage.h"
#include "TestGameServer.h"

namespace {

constexpr int kPackets = 2000;
constexpr size_t kBody = 200;

std::vector<uint8_t> Burst() {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> body(kBody, 0x33);
    for (int i = 0; i < kPackets; ++i) {
        auto packet = TestGameConnection::Encode(uint16_t(1 + i % 100), 1, body);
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

// A loopback connection read raw, the anchor's side.
class RawReader {
  public:
    explicit RawReader(TestGameServer& server) : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(server.port());
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            m_server = server.Accept(std::chrono::seconds(10));
    }
    ~RawReader() { ::close(m_fd); }
    // The server's end of the connection; null when it was not made.
    const std::shared_ptr<TestGameConnection>& server() const { return m_server; }
    void ReadAll(size_t bytes) {
        size_t got = 0;
        while (got < bytes) {
            ssize_t n = ::recv(m_fd, m_area.data(), m_area.size(), 0);
            if (n <= 0) break;
            got += size_t(n);
        }
    }

  private:
    int m_fd;
    std::shared_ptr<TestGameConnection> m_server;
    std::vector<uint8_t> m_area = std::vector<uint8_t>(65536);
};

// The two sides run in turn in every iteration (TimedPair), so that a loaded machine weighs on both
// alike.
void BM_ServiceFraming(benchmark::State& state) {
    TestGameServer rawServer;
    RawReader raw(rawServer);
    if (!raw.server()) {
        state.SkipWithError("no loopback connection");
        return;
    }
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
    const auto client = server.Accept(std::chrono::seconds(10));
    if (!client || !client->WaitForPackets(1, std::chrono::seconds(10)))
        state.SkipWithError("no loopback connection");
    const std::vector<uint8_t> burst = Burst();
    const PairTimes times = TimedPair(
        state,
        [&] {
            counter.count = 0;
            std::thread writer([&] { client->SendRaw(burst); });
            // The main thread's side: dispatch in small batches and give the processor up when a batch
            // found nothing, as a frame loop would, so that it does not hammer the queue's lock.
            while (counter.count < kPackets) {
                const long before = counter.count;
                kernel.DispatchMessages(&counter, 64);
                if (counter.count == before) std::this_thread::yield();
            }
            writer.join();
        },
        [&] {
            std::thread writer([&] { raw.server()->SendRaw(burst); });
            raw.ReadAll(burst.size());
            writer.join();
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(burst.size()));
    state.counters["ns_per_burst"] = times.oursNs;
    state.counters["anchor_ns_per_burst"] = times.anchorNs;
    state.counters["ratio_vs_raw_read"] = times.ratio();
    // The service leaves through the kernel's release list once its run has ended.
    service->Close();
    while (!destroyed)
        kernel.DispatchMessages(&counter, 1);
}
BENCHMARK(BM_ServiceFraming)->UseRealTime();

} // namespace
