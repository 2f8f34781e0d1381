#pragma once

#include <cstdint>

// Kinds of queued kernel events; the receiving end ignores any other kind.
enum KernelMessageKind : uint16_t {
    kMsgSocketConnected = 1,
    kMsgSocketData = 2,
    kMsgSocketClosed = 3,
    kMsgSocketStatus = 4,
    kMsgDownload = 5,
    kMsgUnzip = 6,
    // The client's own note, outside the kinds above: the handler that id names gets no further
    // message (a socket service posts it once, after its last event), so the bridge forgets it.
    kMsgHandlerDone = 0x100,
};

// One queued kernel event. The kernel allocates it with a copy of the posted bytes and frees both
// after dispatch.
struct KernelMessage {
    uint32_t id = 0;      // Lua handler id of the object the event belongs to
    uint32_t kind = 0;    // KernelMessageKind
    uint32_t mainCmd = 0; // main command, or the first number of a status result
    uint32_t subCmd = 0;  // sub command, or the second number
    uint32_t length = 0;  // data bytes, 0 without data
    uint8_t* data = nullptr;
};
