#pragma once

#include <cstdint>

// The game-server wire format: an 8-byte header, then the body. Bytes 0-3 travel plain; from byte 4
// on (main, sub, body) every byte goes through the send table and back through the receive table.

#pragma pack(push, 1)
struct PacketHeader {
    uint8_t flags;    // 0x01 when sent by the client
    uint8_t check;    // makes the plain bytes 4..size-1 add up to 0 modulo 256
    uint16_t size;    // whole packet, header included; little-endian
    uint16_t mainCmd; // encoded
    uint16_t subCmd;  // encoded
};
#pragma pack(pop)
static_assert(sizeof(PacketHeader) == 8, "the packet header is 8 bytes");

constexpr uint16_t kPacketHeaderSize = 8;
// Packets are assembled and framed in an area of this size.
constexpr uint32_t kPacketAreaSize = 16384;
// The largest body that is sent (a packet of 16383 bytes).
constexpr uint16_t kMaxSendBody = 16375;
// The size field a receiver can frame.
constexpr uint32_t kMinPacketSize = kPacketHeaderSize;
constexpr uint32_t kMaxReceivePacketSize = kPacketAreaSize;

// The check byte over plain bytes 4..size-1 (0 when size <= 4).
uint8_t PacketCheck(const uint8_t* packet, uint32_t size);
// Computes the check, maps bytes 4..size-1 through the send table in place, sets bit 0 of byte 0 and
// stores the check in byte 1. Nothing happens without an area or with size 0.
void EncodePacket(uint8_t* packet, uint32_t size);
// Maps bytes 4..size-1 back through the receive table in place (size >= 5). The check is not verified.
void DecodePacket(uint8_t* packet, uint32_t size);
uint8_t EncodeByte(uint8_t value);
uint8_t DecodeByte(uint8_t value);
