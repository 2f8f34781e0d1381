#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "CTCPSocket.h"
#include "RefusingPort.h"
#include "TestGameServer.h"

using namespace std::chrono_literals;

namespace {

TEST(TCPSocket, WithoutASocket) {
    CTCPSocket socket;
    char buffer[4];
    EXPECT_EQ(socket.Recv(buffer, 4, 0), -1);
    EXPECT_FALSE(socket.SendAll(buffer, 4, 0));
    EXPECT_EQ(socket.Poll(), -1);
    EXPECT_EQ(socket.OnEventSocketClose(), 0);
}

TEST(TCPSocket, DottedAndNamePathsReachTheServer) {
    for (bool byName : {false, true}) {
        TestGameServer server;
        CTCPSocket socket;
        ASSERT_TRUE(socket.OnEventSocketCreate(AF_INET, SOCK_STREAM, 0));
        // The name path resolves a numeric host locally, so the test never asks a name server.
        ASSERT_TRUE(byName ? socket.ConnectByName("127.0.0.1", server.port())
                           : socket.Connect("127.0.0.1", server.port()));
        const auto client = server.Accept(10s);
        ASSERT_TRUE(client);
        EXPECT_EQ(socket.Poll(), 0) << "nothing to read yet";
        EXPECT_TRUE(socket.SendAll("", 0, 0)) << "0 bytes: true without sending";
        EXPECT_FALSE(socket.SendAll("x", -1, 0));
        auto packet = TestGameConnection::Encode(1, 2, {3});
        ASSERT_TRUE(socket.SendAll(reinterpret_cast<const char*>(packet.data()), int(packet.size()), 0));
        ASSERT_TRUE(client->WaitForPackets(1, 10s));
        EXPECT_EQ(client->Packets()[0].body, std::vector<uint8_t>{3});

        ASSERT_TRUE(client->SendPacket(4, 5, {}));
        int ready = 0;
        while ((ready = socket.Poll()) == 0) {
        }
        EXPECT_EQ(ready, -2);
        char bytes[8];
        EXPECT_EQ(socket.Recv(bytes, 8, MSG_WAITALL), 8);
        EXPECT_EQ(socket.OnEventSocketClose(), 0);
    }
}

// The receive loop polls once a pass with a wait of 100 microseconds, not milliseconds. A wait of 100
// milliseconds would hold every poll that long; a loaded machine may hold some polls back, but not the
// quickest of 50.
TEST(TCPSocket, PollOfAnIdleConnectionWaitsMicroseconds) {
#ifdef _WIN32
    GTEST_SKIP() << "Winsock's select waits whole timer ticks (a millisecond or more), never 100 microseconds";
#endif
    TestGameServer server;
    CTCPSocket socket;
    ASSERT_TRUE(socket.OnEventSocketCreate(AF_INET, SOCK_STREAM, 0));
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(server.Accept(10s));
    auto quickest = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < 50; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(socket.Poll(), 0);
        quickest = std::min(quickest, std::chrono::steady_clock::now() - start);
    }
    EXPECT_LT(quickest, 100ms);
    EXPECT_EQ(socket.OnEventSocketClose(), 0);
}

TEST(TCPSocket, RefusedAndUnresolvableHostsFail) {
    RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    CTCPSocket socket;
    EXPECT_FALSE(socket.Connect("127.0.0.1", refusing.port()));
    // A label longer than 63 characters fails inside the resolver, before any query is sent.
    EXPECT_FALSE(socket.Connect(std::string(70, 'a').c_str(), 1));
}

} // namespace
