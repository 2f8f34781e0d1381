/*
 * Builds the receive table at compile time as the inverse of the build settings' send table, and
 * maps packet bytes from offset 4 on through one table or the other in place.
 */
#include "PacketCodec.h"

#include "BuildSettings.h"

namespace {

struct ReceiveTable {
    uint8_t bytes[256];
    // Stores i at the slot send[i] names; the result is a true inverse only if the send table is a
    // permutation, which the static_assert checks.
    constexpr ReceiveTable() : bytes() {
        for (int i = 0; i < 256; ++i)
            bytes[build_settings::kCodecSendTable[i]] = static_cast<uint8_t>(i);
    }
};
constexpr ReceiveTable kReceiveTable;

constexpr bool isInverse() {
    for (int i = 0; i < 256; ++i)
        if (kReceiveTable.bytes[build_settings::kCodecSendTable[i]] != i) return false;
    return true;
}
static_assert(isInverse(), "the receive table undoes the send table");

} // namespace

uint8_t PacketCheck(const uint8_t* packet, uint32_t size) {
    unsigned sum = 0;
    for (uint32_t i = 4; i < size; ++i)
        sum += packet[i];
    // The outer % 256 turns 256 into 0. For example, a sum of 300 leaves 44, so the check is 212,
    // and 44+212 is 256.
    return static_cast<uint8_t>((256 - sum % 256) % 256);
}

void EncodePacket(uint8_t* packet, uint32_t size) {
    if (!packet || size == 0) return;
    // One pass: each plain byte is added to the sum before it is replaced by its code.
    unsigned sum = 0;
    for (uint32_t i = 4; i < size; ++i) {
        sum += packet[i];
        packet[i] = build_settings::kCodecSendTable[packet[i]];
    }
    // Marks the packet as sent by the client; the check goes after the loop because it needs the
    // sum of every plain byte.
    packet[0] |= 0x01;
    packet[1] = static_cast<uint8_t>((256 - sum % 256) % 256);
}

void DecodePacket(uint8_t* packet, uint32_t size) {
    // A packet of 4 bytes or fewer has no encoded bytes to map back.
    if (!packet || size < 5) return;
    for (uint32_t i = 4; i < size; ++i)
        packet[i] = kReceiveTable.bytes[packet[i]];
}

uint8_t EncodeByte(uint8_t value) {
    return build_settings::kCodecSendTable[value];
}

uint8_t DecodeByte(uint8_t value) {
    return kReceiveTable.bytes[value];
}
