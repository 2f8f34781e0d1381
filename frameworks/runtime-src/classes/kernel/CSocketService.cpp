#include "CSocketService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "BuildSettings.h"
#include "CTCPSocket.h"
#include "CTulvanKernel.h"
#include "Utf16Le.h"
#include "KernelMessage.h"
#include "LocalTimeCache.h"
#include "PacketCodec.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Scheduler.h"

namespace {
const char* const kConnectionFailedEvent = "kNotifiy_ReceiveConnectionFailed";

uint16_t ReadLe16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void WriteLe16(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}
} // namespace

int64_t CSocketService::GetLocalTimeMs() {
    // Called several times a packet by the receive thread: the calendar conversion runs once a second.
    thread_local LocalTimeCache cache;
    return cache.Ms(std::chrono::system_clock::now());
}

CSocketService::CSocketService(int handlerId, CTulvanKernel* kernel, Clock clock)
    : m_nId(handlerId), m_pMsgHandler(kernel), m_clock(std::move(clock)) {
    if (m_pMsgHandler) m_pMsgHandler->Track(this);
}

CSocketService::~CSocketService() {
    if (m_pMsgHandler) m_pMsgHandler->Untrack(this);
    // Its run has ended (or never began): at most the thread's last steps remain.
    if (m_thread.joinable()) m_thread.join();
}

bool CSocketService::CanRelease() {
    if (m_bRunning || m_bAlive) return false;
    std::lock_guard<std::mutex> lock(m_sendMutex);
    delete m_pSocket;
    m_pSocket = nullptr;
    return true;
}

bool CSocketService::Connect(const char* host, uint16_t port, const uint8_t* key) {
    if (!m_bAlive || m_bRunning || m_pSocket || !m_pMsgHandler || !host || !*host) return false;
    // The host field holds 255 characters and its terminator.
    if (std::strlen(host) >= kHostSize) return false;
    std::memset(m_szHost, 0, sizeof m_szHost);
    std::memcpy(m_szHost, host, std::strlen(host));
    m_wPort = port;
    m_bRunning = true;
    if (key) {
        std::memcpy(m_szKey, key, kKeySize);
    } else {
        Utf8ToUtf16Le(build_settings::kDefaultConnectionKey,
                      std::strlen(build_settings::kDefaultConnectionKey), reinterpret_cast<char*>(m_szKey),
                      kKeySize);
    }
    m_pSocket = new CTCPSocket();
    CTulvanKernel* kernel = m_pMsgHandler;
    kernel->RunStarted();
    try {
        // Once the run has handed the service over it may be destroyed: the thread's last touch is
        // the kernel's count, through its own copy of the kernel's address.
        m_thread = std::thread([this, kernel] {
            Run();
            kernel->RunEnded();
        });
    } catch (const std::system_error&) {
        kernel->RunEnded();
        delete m_pSocket;
        m_pSocket = nullptr;
        m_bRunning = false;
        return false;
    }
    return true;
}

bool CSocketService::Send(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t length) {
    if (!m_bAlive || !m_bRunning || !m_bLinked || length > kMaxSendBody) return false;
    return SendPacket(mainCmd, subCmd, data, length);
}

bool CSocketService::SendPacket(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t length) {
    uint8_t packet[kPacketAreaSize] = {};
    uint16_t size = static_cast<uint16_t>(length + kPacketHeaderSize);
    WriteLe16(packet + 2, size);
    WriteLe16(packet + 4, mainCmd);
    WriteLe16(packet + 6, subCmd);
    if (data && length) std::memcpy(packet + kPacketHeaderSize, data, length);
    EncodePacket(packet, size);
    // One packet at a time on the wire: the main thread's and the receive thread's never interleave.
    std::lock_guard<std::mutex> lock(m_sendMutex);
    return m_pSocket && m_pSocket->SendAll(reinterpret_cast<const char*>(packet), size, 0);
}

void CSocketService::Close() {
    m_bAlive = false;
    // A service that never connected has no run to hand it over; without this it would be lost.
    if (!m_pSocket && !m_bRunning && m_pMsgHandler && !m_bHandedOver) {
        m_bHandedOver = true;
        HandOver();
    }
}

bool CSocketService::IsAlive() {
    return m_bAlive;
}

void CSocketService::SetHeartbeatKeep(bool keep) {
    m_bHeartbeatKeep = keep;
}

void CSocketService::SetDelayTime(int milliseconds) {
    m_nDelayTime = milliseconds < 0 ? 0 : milliseconds;
}

void CSocketService::SetWaitTime(int seconds) {
    m_nWaitTime = seconds < 0 ? 0 : seconds;
}

void CSocketService::Run() {
    if (!m_pSocket) return;
    try {
        if (m_bAlive && m_bRunning) {
            if (!m_pSocket->OnEventSocketCreate(AF_INET, SOCK_STREAM, 0)) throw kRunErrSocketCreate;
            if (!m_pSocket->Connect(m_szHost, m_wPort)) throw kRunErrConnect;
            // A service closed while it was connecting says no hello and posts nothing.
            if (!m_bAlive || !SendPacket(0, 2, nullptr, 0)) throw kRunErrHelloSend;
            m_bLinked = true;
            if (!m_pMsgHandler) throw kRunErrNoKernel;
            m_pMsgHandler->PushMessage(kMsgSocketConnected, static_cast<uint32_t>(m_nId), 0, 0, nullptr, 0);
            Loop();
        }
    } catch (SocketServiceRunErrorCode code) {
        if (m_bAlive) {
            char line[260];
            std::snprintf(line, sizeof line, "SocketService throw error %d this=0x%p\r\n",
                          static_cast<int>(code), static_cast<void*>(this));
            std::fputs(line, stdout);
            std::fflush(stdout);
            cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(
                &CSocketService::NotifyConnectionFailed);
        }
    }
    OnRunEnd();
}

void CSocketService::Loop() {
    std::vector<uint8_t> area(kPacketAreaSize);
    std::vector<uint8_t> ahead(kPacketAreaSize);
    uint32_t aheadAt = 0, aheadEnd = 0;
    uint32_t wanted = 4;
    uint32_t got = 0;
    bool headerPhase = true;
    int64_t lastAlive = m_clock();
    int64_t lastBeat = lastAlive;
    while (m_bAlive && m_bRunning && m_pSocket && m_pMsgHandler) {
        int64_t now = m_clock();
        int delay = m_nDelayTime;
        if (delay != 0 && now - lastAlive >= delay) throw kRunErrTimeout;
        if (now - lastBeat > kHeartbeatIntervalMs) {
            if (!Send(0, 1, nullptr, 0)) {
                m_pMsgHandler->Log("send heartbeat package fail");
                throw kRunErrHeartbeatSend;
            }
            lastAlive = lastBeat = now;
        }
        if (!m_pSocket) throw kRunErrReceive;
        // One chunk a pass, as the framing wants it (at most wanted - got bytes). The chunk comes from
        // what an earlier read took beyond its own chunk; only when nothing is left does the pass poll
        // and read, and then it reads all the socket holds (up to an area's size), so that a burst of
        // packets costs one poll and one read, not two of each per packet.
        if (aheadAt == aheadEnd) {
            int ready = m_pSocket->Poll();
            if (ready == -1) throw kRunErrReceive;
            if (ready == -2) {
                int read = m_pSocket->Recv(reinterpret_cast<char*>(ahead.data()), static_cast<int>(ahead.size()), 0);
                if (read < 1) throw kRunErrReceive;
                aheadAt = 0;
                aheadEnd = static_cast<uint32_t>(read);
            }
        }
        if (aheadAt < aheadEnd) {
            const uint32_t received = std::min(wanted - got, aheadEnd - aheadAt);
            std::memcpy(area.data() + got, ahead.data() + aheadAt, received);
            aheadAt += received;
            got += received;
            if (got == wanted && headerPhase) {
                uint32_t size = ReadLe16(area.data() + 2);
                // A size the framing area cannot hold ends the connection like a broken one.
                if (size < kMinPacketSize || size > kMaxReceivePacketSize) throw kRunErrReceive;
                wanted = size;
                headerPhase = false;
            } else if (got == wanted) {
                lastBeat = now;
                DecodePacket(area.data(), wanted);
                uint16_t mainCmd = ReadLe16(area.data() + 4);
                uint16_t subCmd = ReadLe16(area.data() + 6);
                if (mainCmd != 0 || subCmd != 1) {
                    if (m_nDelayTime != 0) lastAlive = m_clock();
                    if (!m_bAlive) {
                        m_bRunning = false;
                        return;
                    }
                    uint16_t bodyLength = static_cast<uint16_t>(wanted - kPacketHeaderSize);
                    m_pMsgHandler->PushMessage(kMsgSocketData, static_cast<uint32_t>(m_nId), mainCmd, subCmd,
                                               bodyLength ? area.data() + kPacketHeaderSize : nullptr,
                                               bodyLength);
                }
                got = 0;
                wanted = 4;
                headerPhase = true;
            }
        }
        int wait = m_nWaitTime;
        if (wait != -1) std::this_thread::sleep_for(std::chrono::seconds(wait));
    }
}

void CSocketService::OnRunEnd() {
    m_bRunning = false;
    if (m_pMsgHandler && m_pSocket) {
        {
            std::lock_guard<std::mutex> lock(m_sendMutex);
            m_pSocket->OnEventSocketClose();
        }
        // The last touch of this object by the receive thread: the kernel may destroy it from here on.
        HandOver();
    } else {
        m_bAlive = false;
        CanRelease();
    }
}

void CSocketService::HandOver() {
    // A run happens once and a closed service never connects: nothing is posted for this id afterwards.
    if (m_nId != 0) m_pMsgHandler->PushMessage(kMsgHandlerDone, static_cast<uint32_t>(m_nId), 0, 0, nullptr, 0);
    m_pMsgHandler->PushRelease(this);
}

void CSocketService::NotifyConnectionFailed() {
    cocos2d::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kConnectionFailedEvent);
}
