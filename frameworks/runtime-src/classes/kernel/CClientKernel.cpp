/*
 * Turns kernel messages into Lua handler calls on the main thread: PumpKernel asks the kernel to
 * dispatch to this receiver, and OnMessage sends each message by kind to a converter. Socket
 * events become CCmd_Data buffers with fixed command pairs: (0,1) for connected, (0,2) for status,
 * (0,3) for closed, and the packet's own pair for data. Download and unzip results become two
 * plain numbers. Every call goes through the installed handler caller, keyed by the message's id.
 */
#include "CClientKernel.h"

#include "CCmd_Data.h"
#include "KernelMessage.h"

using cocos2d::CCmd_Data;

void CClientKernel::PumpKernel(float) {
    // With no kernel, nothing is dispatched this frame.
    if (ITulvanKernel* kernel = GetTulvanKernel()) kernel->DispatchMessages(this, 0);
}

// Kernel log lines are dropped.
void CClientKernel::Log(const char*) {}

void CClientKernel::OnMessage(KernelMessage* message) {
    // A null message is ignored.
    if (!message) return;
    switch (message->kind) {
    case kMsgSocketConnected:
        OnSocketConnected(*message);
        break;
    case kMsgSocketData:
        OnSocketData(*message);
        break;
    case kMsgSocketClosed:
        OnSocketClosed(*message);
        break;
    case kMsgSocketStatus:
        OnSocketStatus(*message);
        break;
    case kMsgDownload:
    case kMsgUnzip:
        OnAssetResult(*message);
        break;
    // The service's note that its last event has gone: only the handler is released, and nothing
    // is called.
    case kMsgHandlerDone:
        ReleaseHandler(message->id);
        break;
    default:
        break;
    }
}

void CClientKernel::OnSocketConnected(const KernelMessage& message) {
    CCmd_Data* data = CCmd_Data::create(0);
    // Connected arrives as command (0,1) with an empty auto-grow buffer.
    data->setCmdInfo(0, 1);
    CallHandlerWithCmd(message.id, data);
}

void CClientKernel::OnSocketData(const KernelMessage& message) {
    // The body arrives as a fixed buffer of its own size, read from its start; no body gives an
    // empty auto-grow buffer.
    CCmd_Data* data = CCmd_Data::create(static_cast<uint16_t>(message.length));
    data->setCmdInfo(static_cast<uint16_t>(message.mainCmd), static_cast<uint16_t>(message.subCmd));
    if (message.length && message.data) {
        data->append(message.data, static_cast<uint16_t>(message.length));
        data->m_wPosition = 0;
    }
    CallHandlerWithCmd(message.id, data);
}

void CClientKernel::OnSocketClosed(const KernelMessage& message) {
    CCmd_Data* data = CCmd_Data::create(0);
    data->setCmdInfo(0, 3);
    CallHandlerWithCmd(message.id, data);
}

void CClientKernel::OnSocketStatus(const KernelMessage& message) {
    CCmd_Data* data = CCmd_Data::create(2);
    data->setCmdInfo(0, 2);
    // The status code travels in mainCmd and is written as the buffer's one 16-bit field, rewound
    // so the handler reads it first.
    uint16_t status = static_cast<uint16_t>(message.mainCmd);
    data->append(&status, sizeof status);
    data->m_wPosition = 0;
    CallHandlerWithCmd(message.id, data);
}

void CClientKernel::OnAssetResult(const KernelMessage& message) {
    // First number from mainCmd, second from subCmd, each cut to 16 bits.
    CallHandlerWithNumbers(message.id, static_cast<uint16_t>(message.mainCmd),
                           static_cast<uint16_t>(message.subCmd));
    // A download's final report (codes 3 to 7) and an extraction's one message are their last: the
    // handler id is done with.
    if ((message.kind == kMsgDownload && message.mainCmd >= 3) || message.kind == kMsgUnzip)
        ReleaseHandler(message.id);
}

void CClientKernel::CallHandlerWithCmd(uint32_t id, CCmd_Data* data) {
    // An id of 0 or no installed caller drops the call.
    if (id != 0 && m_pCaller) m_pCaller->CallWithCmd(id, data);
}

void CClientKernel::CallHandlerWithNumbers(uint32_t id, int first, int second) {
    if (id != 0 && m_pCaller) m_pCaller->CallWithNumbers(id, first, second);
}

void CClientKernel::ReleaseHandler(uint32_t id) {
    if (id != 0 && m_pCaller) m_pCaller->Release(id);
}
