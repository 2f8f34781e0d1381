/*
 * Wraps one kernel socket service behind the ISocketServer calls the script uses. The constructor
 * asks the kernel for a service bound to the handler id, and every call forwards to it, answering
 * false or doing nothing when no service was made. Connect and Close set flags that decide whether
 * the destructor still closes the service, and a third flag keeps the script's reference to one.
 */
#include "CClientSocket.h"

#include <new>

#include "CCmd_Data.h"
#include "KernelInterfaces.h"

namespace cocos2d {

CClientSocket::CClientSocket(int handlerId) : m_pService(nullptr) {
    // Without a kernel the service stays null and every call below does nothing.
    if (ITulvanKernel* kernel = GetTulvanKernel()) m_pService = kernel->CreateSocketService(handlerId);
}

CClientSocket* CClientSocket::create(int handlerId) {
    // Null when allocation fails; otherwise autoreleased.
    auto* socket = new (std::nothrow) CClientSocket(handlerId);
    if (socket) socket->autorelease();
    return socket;
}

CClientSocket::~CClientSocket() {
    // Once closed, or once its run started, the service reaches the kernel's release list itself.
    if (m_pService && !m_bClosed && !m_bConnected) m_pService->Close();
}

void CClientSocket::RetainForScript() {
    if (m_bScriptHeld) return;
    m_bScriptHeld = true;
    retain();
}

void CClientSocket::ReleaseForScript() {
    if (!m_bScriptHeld) return;
    m_bScriptHeld = false;
    release();
}

bool CClientSocket::Connect(const char* host, uint16_t port, const uint8_t* key) {
    bool connected = m_pService && m_pService->Connect(host, port, key);
    // Only a successful connect sets the flag; after a failed one the destructor still closes the
    // service.
    if (connected) m_bConnected = true;
    return connected;
}

bool CClientSocket::Send(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t length) {
    return m_pService && m_pService->Send(mainCmd, subCmd, data, length);
}

void CClientSocket::Close() {
    // Marked closed even without a service, so the destructor does not close it again.
    m_bClosed = true;
    if (m_pService) m_pService->Close();
}

bool CClientSocket::IsAlive() {
    return m_pService && m_pService->IsAlive();
}

void CClientSocket::SetHeartbeatKeep(bool keep) {
    if (m_pService) m_pService->SetHeartbeatKeep(keep);
}

void CClientSocket::SetDelayTime(int milliseconds) {
    // Negative delays are clamped: -5 becomes 0.
    if (m_pService) m_pService->SetDelayTime(milliseconds < 0 ? 0 : milliseconds);
}

void CClientSocket::SetWaitTime(int seconds) {
    if (m_pService) m_pService->SetWaitTime(seconds < 0 ? 0 : seconds);
}

bool CClientSocket::SendCmdData(CCmd_Data* data) {
    // A null buffer sends nothing; otherwise getLength() bytes go out from the buffer's first
    // byte, whatever its read position.
    return data && Send(data->m_wMainCmd, data->m_wSubCmd, data->m_pBuffer, data->getLength());
}

} // namespace cocos2d
