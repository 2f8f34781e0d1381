#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "CSocketService.h"
#include "CTulvanKernel.h"
#include "KernelMessage.h"
#include "PacketCodec.h"
#include "RefusingPort.h"
#include "TestGameServer.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Scheduler.h"

using namespace std::chrono_literals;

namespace {

constexpr int kId = 77;

// The receive loop reads the clock at the start of every pass, and once more after a data packet when
// the time-out is on, so new reads tell the test that passes have begun.
struct FakeClock {
    std::atomic<int64_t> now{1000000};
    std::atomic<uint64_t> reads{0};
    CSocketService::Clock Function() {
        return [this] {
            ++reads;
            return now.load();
        };
    }
};

// Destruction is what the kernel's release list ends with; the probe makes it visible.
class ProbeService : public CSocketService {
  public:
    ProbeService(CTulvanKernel* kernel, CSocketService::Clock clock, std::atomic<bool>* destroyed)
        : CSocketService(kId, kernel, std::move(clock)), m_destroyed(destroyed) {}
    ~ProbeService() override { *m_destroyed = true; }

  private:
    std::atomic<bool>* m_destroyed;
};

struct Delivered {
    uint32_t id, kind, mainCmd, subCmd;
    std::vector<uint8_t> data;
};

class SocketServiceThreaded : public ::testing::Test, public IMessageRespon, public ILog {
  protected:
    void SetUp() override {
        auto* director = cocos2d::Director::getInstance();
        m_listener = director->getEventDispatcher()->addCustomEventListener(
            "kNotifiy_ReceiveConnectionFailed", [this](cocos2d::EventCustom*) { ++m_failures; });
        m_kernel.SetLog(this);
        m_service = new ProbeService(&m_kernel, m_clock.Function(), &m_destroyed);
    }

    void TearDown() override {
        // Every service ends its run and goes through the release list before the next test.
        if (!m_destroyed) m_service->Close();
        EXPECT_TRUE(Pump([this] { return m_destroyed.load(); })) << "the service is destroyed after close";
        cocos2d::Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener);
        // What a frame's end would do: objects given up with autorelease go now.
        cocos2d::AutoreleasePool::getInstance()->clear();
    }

    // Events for the script go to m_messages, the notes that a handler is done with to m_notes; m_kinds
    // keeps the order of both.
    void OnMessage(KernelMessage* m) override {
        m_kinds.push_back(m->kind);
        Delivered delivered{m->id, m->kind, m->mainCmd, m->subCmd,
                            m->data ? std::vector<uint8_t>(m->data, m->data + m->length) : std::vector<uint8_t>{}};
        (m->kind == kMsgHandlerDone ? m_notes : m_messages).push_back(std::move(delivered));
    }

    void Log(const char* text) override {
        std::lock_guard<std::mutex> lock(m_logMutex);
        m_lines.emplace_back(text);
    }

    // Runs frames (kernel dispatch, then the main-thread functions) until the condition holds. A frame
    // delivers one message; the next frame comes at once after one that delivered a message, so that
    // the time a loaded machine takes to wake a sleeper is not paid once per message.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            const size_t delivered = m_kinds.size();
            m_kernel.DispatchMessages(this, 0);
            cocos2d::Director::getInstance()->getScheduler()->update(0);
            if (done()) return true;
            if (m_kinds.size() == delivered) std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // Waits until a pass of the receive loop that began after this call has ended, so the loop has
    // acted on the clock as it is now. At most two reads fall in one pass: four new reads include the
    // start of a pass and the start of the one after it.
    bool WaitForNewPass(std::chrono::milliseconds timeout = 10s) {
        uint64_t start = m_clock.reads;
        auto end = std::chrono::steady_clock::now() + timeout;
        while (m_clock.reads < start + 4) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::yield();
        }
        return true;
    }

    // Waits until the client has read every byte the server wrote and has dealt with them.
    bool WaitTaken() { return m_client->WaitForClientToRead(10s) && WaitForNewPass(); }

    // The connection of the service's connect: the server may accept it after the client has seen it
    // complete, and an earlier connection of the same test may still be there.
    void AcceptClient() {
        m_client = m_server.Accept(10s);
        ASSERT_TRUE(m_client) << "the server accepted the service's connection";
    }

    void ConnectAndGreet() {
        ASSERT_TRUE(m_service->Connect("127.0.0.1", m_server.port(), nullptr));
        ASSERT_NO_FATAL_FAILURE(AcceptClient());
        ASSERT_TRUE(m_client->WaitForPackets(1, 10s));
        ASSERT_EQ(m_client->Packets()[0].subCmd, 2) << "the hello comes first";
        ASSERT_TRUE(Pump([this] { return !m_messages.empty(); }));
        ASSERT_EQ(m_messages[0].kind, uint32_t(kMsgSocketConnected));
        m_messages.clear();
        // The loop has started and taken its first clock reading before the test moves the clock.
        ASSERT_TRUE(WaitForNewPass());
    }

    size_t CountFrom(const std::vector<TestGameConnection::Packet>& packets, uint16_t mainCmd,
                     uint16_t subCmd) {
        size_t n = 0;
        for (const auto& p : packets)
            n += (p.mainCmd == mainCmd && p.subCmd == subCmd);
        return n;
    }

    TestGameServer m_server;
    std::shared_ptr<TestGameConnection> m_client;
    CTulvanKernel m_kernel;
    FakeClock m_clock;
    std::atomic<bool> m_destroyed{false};
    ProbeService* m_service = nullptr;
    std::vector<Delivered> m_messages;
    std::vector<Delivered> m_notes;
    std::vector<uint32_t> m_kinds;
    std::mutex m_logMutex;
    std::vector<std::string> m_lines;
    std::atomic<int> m_failures{0};
    cocos2d::EventListenerCustom* m_listener = nullptr;
};

TEST_F(SocketServiceThreaded, HelloFirstThenPacketsBothWays) {
    ASSERT_TRUE(m_service->Connect("127.0.0.1", m_server.port(), nullptr));
    EXPECT_FALSE(m_service->Connect("127.0.0.1", m_server.port(), nullptr)) << "a service connects once";
    ASSERT_NO_FATAL_FAILURE(AcceptClient());
    ASSERT_TRUE(m_client->WaitForPackets(1, 10s));
    auto packets = m_client->Packets();
    EXPECT_EQ(packets[0].mainCmd, 0);
    EXPECT_EQ(packets[0].subCmd, 2);
    EXPECT_EQ(packets[0].flags, 0x01);
    EXPECT_TRUE(packets[0].body.empty());
    ASSERT_TRUE(Pump([this] { return !m_messages.empty(); }));
    EXPECT_EQ(m_messages[0].kind, uint32_t(kMsgSocketConnected));
    EXPECT_EQ(m_messages[0].id, uint32_t(kId));
    EXPECT_EQ(m_messages[0].mainCmd, 0u);
    EXPECT_EQ(m_messages[0].subCmd, 0u);

    const std::vector<uint8_t> body = {3, 0, 250};
    EXPECT_TRUE(m_service->Send(5, 6, body.data(), uint16_t(body.size())));
    std::vector<uint8_t> largest(kMaxSendBody, 0x42);
    EXPECT_FALSE(m_service->Send(1, 1, largest.data(), uint16_t(kMaxSendBody + 1)))
        << "16376 bytes are refused";
    EXPECT_TRUE(m_service->Send(1, 1, largest.data(), kMaxSendBody));
    ASSERT_TRUE(m_client->WaitForPackets(3, 10s));
    packets = m_client->Packets();
    ASSERT_EQ(packets.size(), 3u) << "the refused packet sent nothing";
    EXPECT_EQ(packets[1].mainCmd, 5);
    EXPECT_EQ(packets[1].subCmd, 6);
    EXPECT_EQ(packets[1].body, body);
    EXPECT_EQ(packets[2].body, largest);

    m_client->SendPacket(7, 8, {1, 2, 3, 4, 5, 6});
    m_client->SendPacket(0, 3, {});
    ASSERT_TRUE(Pump([this] { return m_messages.size() == 3; }));
    EXPECT_EQ(m_messages[1].kind, uint32_t(kMsgSocketData));
    EXPECT_EQ(m_messages[1].mainCmd, 7u);
    EXPECT_EQ(m_messages[1].subCmd, 8u);
    EXPECT_EQ(m_messages[1].data, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(m_messages[2].subCmd, 3u) << "main 0 with another sub reaches the script";
    EXPECT_TRUE(m_messages[2].data.empty());
    EXPECT_EQ(m_failures, 0);
}

TEST_F(SocketServiceThreaded, FramingOfSplitAndJoinedPackets) {
    ConnectAndGreet();
    const auto a = TestGameConnection::Encode(11, 1, {1, 2, 3});
    const auto b = TestGameConnection::Encode(12, 2, {});
    const auto beat = TestGameConnection::Encode(0, 1, {9});
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> writes; // the client takes each write before the next
        std::vector<uint16_t> mains;              // packets posted, in order
    };
    auto cat = [](std::vector<uint8_t> x, const std::vector<uint8_t>& y) {
        x.insert(x.end(), y.begin(), y.end());
        return x;
    };
    auto cut = [](const std::vector<uint8_t>& x, size_t from, size_t to) {
        return std::vector<uint8_t>(x.begin() + long(from), x.begin() + long(to));
    };
    const Case cases[] = {
        {"size split after one byte", {cut(a, 0, 1), cut(a, 1, a.size())}, {11}},
        {"split inside the header", {cut(a, 0, 6), cut(a, 6, a.size())}, {11}},
        {"split inside the body", {cut(a, 0, 9), cut(a, 9, a.size())}, {11}},
        {"byte by byte", {cut(b, 0, 1), cut(b, 1, 2), cut(b, 2, 3), cut(b, 3, 5), cut(b, 5, 8)}, {12}},
        {"two joined in one write", {cat(a, b)}, {11, 12}},
        {"a heartbeat joined between data", {cat(cat(a, beat), b)}, {11, 12}},
        {"the second packet split across writes", {cat(a, cut(b, 0, 3)), cut(b, 3, b.size())}, {11, 12}},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        for (const auto& piece : c.writes) {
            ASSERT_TRUE(m_client->SendRaw(piece)) << c.name;
            ASSERT_TRUE(WaitTaken()) << c.name;
        }
        // Everything written has been taken, so every post has been made.
        ASSERT_TRUE(Pump([&] { return m_messages.size() >= c.mains.size(); })) << c.name;
        m_kernel.DispatchMessages(this, 4);
        ASSERT_EQ(m_messages.size(), c.mains.size()) << c.name << ": each packet is posted once";
        for (size_t i = 0; i < c.mains.size(); ++i)
            EXPECT_EQ(m_messages[i].mainCmd, c.mains[i]) << c.name;
    }
    EXPECT_EQ(m_messages.front().data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(m_failures, 0);
}

// A burst far larger than one read, with bodies of every size up to the largest packet and heartbeats
// among them: every packet is posted once, in order, with its body, however the reads cut the stream.
TEST_F(SocketServiceThreaded, LongBurstsArePostedWholeAndInOrder) {
    ConnectAndGreet();
    std::vector<uint8_t> burst;
    std::vector<std::vector<uint8_t>> bodies;
    for (int i = 0; i < 400; ++i) {
        const size_t size =
            i == 7 || i == 200 ? kMaxReceivePacketSize - kPacketHeaderSize : size_t(i * 37 % 301);
        std::vector<uint8_t> body(size);
        for (size_t k = 0; k < size; ++k)
            body[k] = uint8_t(i + k * 13);
        const auto packet = TestGameConnection::Encode(uint16_t(1 + i), uint16_t(i % 5), body);
        burst.insert(burst.end(), packet.begin(), packet.end());
        bodies.push_back(body);
        if (i % 50 == 0) {
            const auto beat = TestGameConnection::Encode(0, 1, {});
            burst.insert(burst.end(), beat.begin(), beat.end());
        }
    }
    ASSERT_TRUE(m_client->SendRaw(burst));
    ASSERT_TRUE(Pump([this] { return m_messages.size() >= 400; })) << m_messages.size() << " of 400 posted";
    ASSERT_EQ(m_messages.size(), 400u);
    for (int i = 0; i < 400; ++i) {
        EXPECT_EQ(m_messages[size_t(i)].mainCmd, uint32_t(1 + i));
        EXPECT_EQ(m_messages[size_t(i)].subCmd, uint32_t(i % 5));
        EXPECT_EQ(m_messages[size_t(i)].data, bodies[size_t(i)]) << "packet " << i;
    }
    EXPECT_EQ(m_failures, 0);
}

TEST_F(SocketServiceThreaded, BadSizeEndsTheRunAsAReceiveFailure) {
    // Each bad size gets its own service; the fixture's is used for the first.
    const uint16_t sizes[] = {0, 7, 16385, 65535};
    for (uint16_t size : sizes) {
        if (size != sizes[0]) {
            m_service->Close();
            ASSERT_TRUE(Pump([this] { return m_destroyed.load(); }));
            m_destroyed = false;
            m_service = new ProbeService(&m_kernel, m_clock.Function(), &m_destroyed);
        }
        m_failures = 0;
        ASSERT_TRUE(m_service->Connect("127.0.0.1", m_server.port(), nullptr));
        ASSERT_NO_FATAL_FAILURE(AcceptClient());
        ASSERT_TRUE(Pump([&] { return !m_messages.empty(); }));
        m_messages.clear();
        std::vector<uint8_t> header = {0, 0, uint8_t(size & 0xFF), uint8_t(size >> 8)};
        ASSERT_TRUE(m_client->SendRaw(header));
        ASSERT_TRUE(Pump([this] { return m_failures == 1; })) << "size " << size;
        EXPECT_TRUE(m_client->WaitForDisconnect(10s)) << "the client shut the connection down";
        EXPECT_TRUE(m_messages.empty());
        EXPECT_FALSE(m_destroyed) << "an ended run waits for its script's close";
        EXPECT_TRUE(m_service->IsAlive());
    }
}

TEST_F(SocketServiceThreaded, HeartbeatAfterMoreThan15SecondsKeepsTheConnection) {
    ConnectAndGreet();
    const int64_t start = m_clock.now;
    m_clock.now = start + 15000;
    ASSERT_TRUE(WaitForNewPass());
    const uint8_t marker[1] = {1};
    ASSERT_TRUE(m_service->Send(50, 1, marker, 1));
    ASSERT_TRUE(m_client->WaitForPackets(2, 10s));
    EXPECT_EQ(CountFrom(m_client->Packets(), 0, 1), 0u) << "exactly 15000 ms sends nothing";

    // Seven heartbeats carry the connection past the 90 s time-out.
    for (int beat = 1; beat <= 7; ++beat) {
        m_clock.now = start + 15000 + 1 + int64_t(beat - 1) * 15001;
        ASSERT_TRUE(m_client->WaitForPackets(2 + size_t(beat), 10s)) << beat;
        EXPECT_EQ(CountFrom(m_client->Packets(), 0, 1), size_t(beat));
    }
    ASSERT_TRUE(m_service->Send(50, 2, marker, 1));
    ASSERT_TRUE(m_client->WaitForPackets(10, 10s));
    EXPECT_EQ(m_client->Packets().back().subCmd, 2);

    // A clock set back an hour sends nothing and cannot time out.
    m_clock.now = start - 3600 * 1000;
    ASSERT_TRUE(WaitForNewPass());
    ASSERT_TRUE(m_service->Send(50, 3, marker, 1));
    ASSERT_TRUE(m_client->WaitForPackets(11, 10s));
    EXPECT_EQ(CountFrom(m_client->Packets(), 0, 1), 7u);
    Pump([] { return true; });
    EXPECT_EQ(m_failures, 0);
}

TEST_F(SocketServiceThreaded, ServerHeartbeatsSilenceTheClientButDoNotPreventTheTimeout) {
    ConnectAndGreet();
    const int64_t start = m_clock.now;
    for (int step = 1; step <= 8; ++step) {
        m_clock.now = start + step * 10000;
        ASSERT_TRUE(m_client->SendHeartbeat());
        ASSERT_TRUE(WaitTaken()) << step;
    }
    Pump([] { return true; });
    EXPECT_EQ(m_failures, 0) << "80 s without data";
    m_clock.now = start + 90000;
    ASSERT_TRUE(Pump([this] { return m_failures == 1; })) << "the time-out fires at 90 s without data";
    EXPECT_TRUE(m_client->WaitForDisconnect(10s));
    EXPECT_EQ(m_client->Packets().size(), 1u) << "only the hello: the client sent no heartbeat of its own";
    EXPECT_TRUE(m_messages.empty()) << "server heartbeats never reach the script";
}

// Received data refreshes the receive time-out: a connection busy with data every 10 s stays up past
// 90 s, though the client never sends a heartbeat of its own (the data keeps it quiet too).
TEST_F(SocketServiceThreaded, BusyConnectionPastTheTimeoutStaysUp) {
    ConnectAndGreet();
    const int64_t start = m_clock.now;
    for (int step = 1; step <= 12; ++step) {
        m_clock.now = start + step * 10000;
        ASSERT_TRUE(m_client->SendPacket(4, uint16_t(step), {1}));
        ASSERT_TRUE(WaitTaken()) << step;
    }
    ASSERT_TRUE(Pump([this] { return m_messages.size() == 12; }));
    EXPECT_EQ(m_failures, 0) << "120 s of data every 10 s";
    EXPECT_EQ(m_client->Packets().size(), 1u) << "only the hello";
}

// At quit the kernel closes its services and waits for their receive threads: when Shutdown returns
// the connection is closed and the service destroyed, with no thread left behind.
TEST_F(SocketServiceThreaded, ShutdownClosesServicesAndEndsTheirThreads) {
    ConnectAndGreet();
    std::atomic<bool> idleGone{false};
    new ProbeService(&m_kernel, m_clock.Function(), &idleGone); // never connected
    m_kernel.Shutdown(10000);
    EXPECT_TRUE(m_destroyed) << "the connected service is destroyed";
    EXPECT_TRUE(idleGone) << "so is the one that never connected";
    EXPECT_TRUE(m_client->WaitForDisconnect(10s));
}

TEST_F(SocketServiceThreaded, DelayTimeZeroOrNegativeSwitchesTheTimeoutOff) {
    m_service->SetDelayTime(-5);
    ConnectAndGreet();
    const int64_t start = m_clock.now;
    for (int step = 1; step <= 12; ++step) {
        m_clock.now = start + step * 10000;
        ASSERT_TRUE(m_client->SendHeartbeat());
        ASSERT_TRUE(WaitTaken()) << step;
    }
    m_client->SendPacket(3, 3, {});
    ASSERT_TRUE(Pump([this] { return !m_messages.empty(); }));
    EXPECT_EQ(m_failures, 0);
}

TEST_F(SocketServiceThreaded, CloseWithAPacketInFlightPostsNothing) {
    ConnectAndGreet();
    m_service->Close();
    EXPECT_FALSE(m_service->IsAlive());
    const uint8_t one[1] = {1};
    EXPECT_FALSE(m_service->Send(1, 1, one, 1)) << "a closed service refuses to send";
    m_client->SendPacket(20, 1, {1, 2});
    ASSERT_TRUE(Pump([this] { return m_destroyed.load(); }));
    EXPECT_TRUE(m_messages.empty()) << "the packet is dropped";
    EXPECT_EQ(m_failures, 0) << "a run that ends after close raises no event";
    EXPECT_TRUE(m_client->WaitForDisconnect(10s));
}

TEST_F(SocketServiceThreaded, FailedConnectWaitsForCloseBeforeRelease) {
    RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);

    EXPECT_TRUE(m_service->Connect("127.0.0.1", refusing.port(), nullptr)) << "true means only started";
    ASSERT_TRUE(Pump([this] {
        std::lock_guard<std::mutex> lock(m_logMutex);
        return m_failures == 1 && !m_lines.empty();
    }));
    EXPECT_EQ(m_lines.front(), "m_pCashList push_back");
    ASSERT_TRUE(Pump([this] {
        std::lock_guard<std::mutex> lock(m_logMutex);
        return m_lines.size() >= 4;
    }));
    EXPECT_FALSE(m_destroyed) << "still alive: the script has not closed it";
    EXPECT_EQ(m_lines.back(), "didnot delete cash");
    EXPECT_EQ(m_failures, 1) << "the event comes once";
    EXPECT_TRUE(m_messages.empty());
}

#ifndef _WIN32
// The socket of this process that is sending its connection request, or -1.
int ConnectingSocket() {
    for (int fd = 0; fd < FD_SETSIZE; ++fd) {
        tcp_info info{};
        socklen_t length = sizeof info;
        if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && info.tcpi_state == TCP_SYN_SENT)
            return fd;
    }
    return -1;
}

TEST_F(SocketServiceThreaded, CloseWhileConnectingSaysNoHelloAndPostsNothing) {
    // A listener whose accept queue of one is full drops the service's connection request, so the
    // service's connect waits for a retransmission while the test closes the service.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    pollfd queued = {listener, POLLIN, 0};
    ASSERT_EQ(::poll(&queued, 1, 10000), 1) << "the filler waits in the accept queue";

    ASSERT_TRUE(m_service->Connect("127.0.0.1", ntohs(address.sin_port), nullptr));
    ASSERT_TRUE(Pump([] { return ConnectingSocket() >= 0; })) << "the service is connecting";
    m_service->Close();
    // Room in the queue: the retransmitted request now completes the connection.
    ::close(::accept(listener, nullptr, nullptr));
    pollfd incoming = {listener, POLLIN, 0};
    ASSERT_EQ(::poll(&incoming, 1, 30000), 1) << "the service's connection arrives";
    int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    char bytes[64];
    ssize_t total = 0, n = 0;
    while ((n = ::recv(peer, bytes, sizeof bytes, 0)) > 0)
        total += n;
    EXPECT_EQ(total, 0) << "no hello after close; the run shuts the connection down";
    ASSERT_TRUE(Pump([this] { return m_destroyed.load(); }));
    EXPECT_TRUE(m_messages.empty()) << "no connected message after close";
    EXPECT_EQ(m_failures, 0);
    ::close(peer);
    ::close(filler);
    ::close(listener);
}
#else
TEST_F(SocketServiceThreaded, CloseWhileConnectingSaysNoHelloAndPostsNothing) {
    GTEST_SKIP() << "holds a connect in progress with Linux's full accept queue and finds it with TCP_INFO";
}
#endif

TEST_F(SocketServiceThreaded, ServerGoingAwayRaisesTheEvent) {
    ConnectAndGreet();
    m_client->Close();
    ASSERT_TRUE(Pump([this] { return m_failures == 1; }));
}

TEST_F(SocketServiceThreaded, ConnectRefusesBadHostsAndStates) {
    std::string longHost(256, 'a');
    EXPECT_FALSE(m_service->Connect(longHost.c_str(), m_server.port(), nullptr)) << "256 bytes do not fit";
    EXPECT_FALSE(m_service->Connect("", m_server.port(), nullptr));
    EXPECT_FALSE(m_service->Connect(nullptr, m_server.port(), nullptr));
    const uint8_t body[1] = {0};
    EXPECT_FALSE(m_service->Send(1, 1, body, 1)) << "not running yet";
    // 255 characters are accepted; a label that long fails inside the resolver (no query is sent),
    // so the run fails.
    std::string longest(255, 'a');
    EXPECT_TRUE(m_service->Connect(longest.c_str(), m_server.port(), nullptr));
    ASSERT_TRUE(Pump([this] { return m_failures == 1; }, 60s));
}

} // namespace

namespace {

// However a service ends, the note that its handler is done with comes once, with its id, behind
// every event it posted; the note may come while the script still holds the ended service.
TEST_F(SocketServiceThreaded, HandlerDoneNoteComesOnceAfterTheLastEvent) {
    RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"never connected", [] {}},
        {"closed after data",
         [this] {
             ConnectAndGreet();
             ASSERT_TRUE(m_client->SendPacket(7, 8, {1}));
             ASSERT_TRUE(Pump([this] { return m_messages.size() == 1; }));
         }},
        {"ended by the server",
         [this] {
             ConnectAndGreet();
             ASSERT_TRUE(m_client->SendPacket(9, 9, {}));
             ASSERT_TRUE(Pump([this] { return m_messages.size() == 1; }));
             m_client->Close();
             ASSERT_TRUE(Pump([this] { return m_failures == 1 && !m_notes.empty(); }));
             EXPECT_FALSE(m_destroyed) << "the ended service waits for its close";
         }},
        {"refused",
         [&] {
             ASSERT_TRUE(m_service->Connect("127.0.0.1", refusing.port(), nullptr));
             ASSERT_TRUE(Pump([this] { return m_failures == 1 && !m_notes.empty(); }));
         }},
    };
    for (const Case& c : cases) {
        if (&c != cases) {
            m_destroyed = false;
            m_service = new ProbeService(&m_kernel, m_clock.Function(), &m_destroyed);
        }
        m_messages.clear();
        m_notes.clear();
        m_kinds.clear();
        m_failures = 0;
        c.run();
        if (HasFatalFailure()) return;
        m_service->Close();
        ASSERT_TRUE(Pump([this] { return m_destroyed && !m_notes.empty(); })) << c.name;
        Pump([] { return true; });
        ASSERT_EQ(m_notes.size(), 1u) << c.name;
        EXPECT_EQ(m_notes[0].id, uint32_t(kId)) << c.name;
        EXPECT_EQ(m_kinds.back(), uint32_t(kMsgHandlerDone)) << c.name << ": the note comes last";
    }
}

TEST_F(SocketServiceThreaded, NeverConnectedServiceIsReleasedAfterClose) {
    m_service->SetHeartbeatKeep(true);
    m_service->SetWaitTime(-3);
    m_service->Close();
    EXPECT_FALSE(m_service->IsAlive());
    EXPECT_FALSE(m_service->Connect("127.0.0.1", m_server.port(), nullptr)) << "a closed service refuses";
    ASSERT_TRUE(Pump([this] { return m_destroyed.load(); }));
    EXPECT_EQ(m_server.Connections(), 0u);
}

} // namespace

namespace {

TEST_F(SocketServiceThreaded, ScriptPacketsAndHeartbeatsNeverInterleave) {
    // The clock races ahead here; the time-out is off so that only the wire is under test.
    m_service->SetDelayTime(0);
    ConnectAndGreet();
    // Heartbeats go out from the receive thread on nearly every pass while the main thread sends.
    std::atomic<bool> sending{true};
    std::thread ticker([this, &sending] {
        while (sending) {
            m_clock.now += 15001;
            std::this_thread::yield();
        }
    });
    // At least kPackets, and more while no heartbeat has reached the server yet (a loaded machine may
    // hold the receive thread back for a while).
    constexpr int kPackets = 200;
    constexpr int kMostPackets = 4000;
    std::vector<uint8_t> body(kMaxSendBody);
    int sent = 0;
    int count = 0;
    for (; count < kPackets || (count < kMostPackets && m_client->CountPackets(0, 1) == 0); ++count) {
        std::fill(body.begin(), body.end(), uint8_t(count));
        sent += m_service->Send(60, uint16_t(count), body.data(), kMaxSendBody);
    }
    sending = false;
    ticker.join();
    ASSERT_EQ(sent, count);
    // A last packet marks the end of the stream.
    ASSERT_TRUE(m_service->Send(61, 0, nullptr, 0));
    auto marker = [](const TestGameConnection::Packet& p) { return p.mainCmd == 61; };
    auto packets = m_client->Packets();
    while (std::none_of(packets.begin(), packets.end(), marker)) {
        ASSERT_TRUE(m_client->WaitForPackets(packets.size() + 1, 30s));
        packets = m_client->Packets();
    }
    // A heartbeat may still follow the marker; the stream is checked up to it.
    packets.erase(std::find_if(packets.begin(), packets.end(), marker), packets.end());
    int next = 0;
    size_t beats = 0;
    for (size_t i = 1; i < packets.size(); ++i) {
        if (packets[i].mainCmd == 0 && packets[i].subCmd == 1) {
            ++beats;
            continue;
        }
        ASSERT_EQ(packets[i].mainCmd, 60);
        ASSERT_EQ(packets[i].subCmd, next);
        ASSERT_EQ(packets[i].body, std::vector<uint8_t>(kMaxSendBody, uint8_t(next)));
        ++next;
    }
    EXPECT_EQ(next, count);
    EXPECT_GT(beats, 0u) << "heartbeats went out meanwhile";
    Pump([] { return true; });
    EXPECT_EQ(m_failures, 0);
}

} // namespace
