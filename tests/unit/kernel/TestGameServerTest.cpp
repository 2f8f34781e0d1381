#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "CTCPSocket.h"
#include "TestGameServer.h"

using namespace std::chrono_literals;

namespace {

bool SendPacket(CTCPSocket& socket, uint16_t mainCmd) {
    const auto packet = TestGameConnection::Encode(mainCmd, 1, {});
    return socket.SendAll(reinterpret_cast<const char*>(packet.data()), int(packet.size()), 0);
}

// A client's connect completes before the server accepts it. The server hands every connection to the
// test once, in the order it accepted them, and waits for one it has not accepted yet rather than
// handing out an earlier one; what the test sends on a connection reaches that connection's client.
TEST(TestGameServerThreaded, AcceptHandsOutEachConnectionOnceInOrder) {
    TestGameServer server;
    EXPECT_FALSE(server.Accept(10ms)) << "no connection yet";
    CTCPSocket first, second;
    ASSERT_TRUE(first.OnEventSocketCreate(AF_INET, SOCK_STREAM, 0));
    ASSERT_TRUE(second.OnEventSocketCreate(AF_INET, SOCK_STREAM, 0));

    ASSERT_TRUE(first.Connect("127.0.0.1", server.port()));
    const auto a = server.Accept(10s);
    ASSERT_TRUE(a);
    ASSERT_TRUE(SendPacket(first, 1));
    ASSERT_TRUE(a->WaitForPackets(1, 10s));
    EXPECT_FALSE(server.Accept(10ms)) << "the first connection is handed out once";

    ASSERT_TRUE(second.Connect("127.0.0.1", server.port()));
    const auto b = server.Accept(10s);
    ASSERT_TRUE(b);
    ASSERT_NE(a, b);
    ASSERT_TRUE(SendPacket(second, 2));
    ASSERT_TRUE(b->WaitForPackets(1, 10s));
    EXPECT_EQ(b->Packets()[0].mainCmd, 2);
    EXPECT_EQ(a->Packets().size(), 1u);
    ASSERT_TRUE(b->SendPacket(3, 4, {5}));
    char bytes[9];
    EXPECT_EQ(second.Recv(bytes, 9, MSG_WAITALL), 9) << "the packet reached the second client";
    EXPECT_EQ(server.Connections(), 2u);

    // Once the client has gone, the connection says that a packet for it reached no one.
    EXPECT_EQ(first.OnEventSocketClose(), 0);
    ASSERT_TRUE(a->WaitForDisconnect(10s));
    EXPECT_FALSE(a->SendPacket(6, 6));
    EXPECT_EQ(second.OnEventSocketClose(), 0);
}

} // namespace
