/*
 * Checks the packet codec. The send table and receive table undo each other, and the check byte
 * makes the plain bytes from offset 4 sum to zero modulo 256. Encoding sets flag byte 0x01 and the
 * check, and decoding restores the bytes from offset 4. A heartbeat built by the test client must
 * match one built by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PacketCodec.h"
#include "TestGameConnection.h"

namespace {

TEST(PacketCodec, ReceiveTableUndoesSendTable) {
    // Every encoded value is met exactly once, so the send table is a permutation of 0..255 and
    // decoding inverts it.
    bool seen[256] = {};
    for (int v = 0; v < 256; ++v) {
        uint8_t encoded = EncodeByte(static_cast<uint8_t>(v));
        EXPECT_FALSE(seen[encoded]) << "send table repeats " << int(encoded);
        seen[encoded] = true;
        EXPECT_EQ(DecodeByte(encoded), v);
    }
}

TEST(PacketCodec, CheckByteMakesThePlainBytesSumToZero) {
    struct Case {
        const char* name;
        std::vector<uint8_t> packet;
        uint8_t check;
    };
    // Offsets 2 and 3 hold the size, low byte first; the check is 256 minus the sum of the bytes
    // from offset 4, so 1+2+3 = 6 gives 250, and 0x80+0x7F+0x01 = 256 gives 0.
    const Case cases[] = {
        {"main 1, sub 2, body 3", {0, 0, 9, 0, 1, 0, 2, 0, 3}, 250},
        {"heartbeat", {0, 0, 8, 0, 0, 0, 1, 0}, 255},
        {"empty hello-like", {0, 0, 8, 0, 0, 0, 0, 0}, 0},
        {"sum is a multiple of 256", {0, 0, 10, 0, 0x80, 0, 0, 0, 0x7F, 0x01}, 0},
        {"size of 4 has no checked bytes", {0, 0, 4, 0}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PacketCheck(c.packet.data(), static_cast<uint32_t>(c.packet.size())), c.check) << c.name;
        std::vector<uint8_t> encoded = c.packet;
        EncodePacket(encoded.data(), static_cast<uint32_t>(encoded.size()));
        EXPECT_EQ(encoded[0], 0x01) << c.name;
        EXPECT_EQ(encoded[1], c.check) << c.name;
        DecodePacket(encoded.data(), static_cast<uint32_t>(encoded.size()));
        // Only offsets 4 and on are compared, since bytes 0 and 1 now hold the flag and the check.
        for (size_t i = 4; i < c.packet.size(); ++i)
            EXPECT_EQ(encoded[i], c.packet[i]) << c.name << " byte " << i;
    }
}

TEST(PacketCodec, HeartbeatAsSentByTheClient) {
    std::vector<uint8_t> heartbeat = TestGameConnection::Encode(0, 1, {});
    // The check of the plain bytes 0 0 1 0 is 255; offsets 4..7 are the send table's entries.
    const std::vector<uint8_t> expected = {0x01,          255,          8, 0, EncodeByte(0), EncodeByte(0),
                                           EncodeByte(1), EncodeByte(0)};
    EXPECT_EQ(heartbeat, expected);
}

TEST(PacketCodec, MissingAreaOrTinySizesAreLeftAlone) {
    EncodePacket(nullptr, 8);
    DecodePacket(nullptr, 8);
    uint8_t bytes[4] = {0x10, 0x20, 0x30, 0x40};
    EncodePacket(bytes, 0);
    EXPECT_EQ(bytes[0], 0x10);
    DecodePacket(bytes, 4);
    EXPECT_EQ(bytes[3], 0x40);
    EncodePacket(bytes, 4);
    // With size 4 no bytes are checked, so the check is 0, and the first byte, which started as
    // 0x10, reads 0x11.
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0);
}

} // namespace
