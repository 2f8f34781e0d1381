#include "CTulvanKernel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "CSocketService.h"

namespace {
// Created before the entry point and never destroyed: worker threads may still post at exit.
CTulvanKernel* g_pTulvanKernel = new (std::nothrow) CTulvanKernel();

// A message and its data in one allocation: the data follows the block. Data of up to kPooledBytes
// gets a block of that size, which the kernel reuses; longer data gets a block of its own size.
struct KernelBlock {
    KernelMessage message;
    uint32_t capacity;
};
constexpr uint32_t kPooledBytes = 1024;
// The most spare blocks kept: a burst's worth, about 128 KB.
constexpr size_t kMaxSpare = 128;

KernelBlock* BlockOf(KernelMessage* message) {
    return reinterpret_cast<KernelBlock*>(message);
}

KernelMessage* NewMessage(uint32_t length) {
    const uint32_t capacity = length <= kPooledBytes ? kPooledBytes : length;
    auto* block = static_cast<KernelBlock*>(::operator new(sizeof(KernelBlock) + capacity));
    new (&block->message) KernelMessage();
    block->capacity = capacity;
    return &block->message;
}

void FreeMessage(KernelMessage* message) {
    ::operator delete(BlockOf(message));
}

// Fills a block whose capacity holds length bytes; data is null and length 0 without data.
void FillMessage(KernelMessage* message, uint16_t kind, uint32_t id, uint16_t mainCmd, uint16_t subCmd,
                 const void* data, uint32_t length) {
    message->id = id;
    message->kind = kind;
    message->mainCmd = mainCmd;
    message->subCmd = subCmd;
    message->length = length;
    message->data = nullptr;
    if (length) {
        message->data = reinterpret_cast<uint8_t*>(BlockOf(message) + 1);
        std::memcpy(message->data, data, length);
    }
}
} // namespace

extern "C" ITulvanKernel* GetTulvanKernel() {
    return g_pTulvanKernel;
}

CTulvanKernel::~CTulvanKernel() {
    for (KernelMessage* message : m_messages)
        FreeMessage(message);
    for (KernelMessage* message : m_spare)
        FreeMessage(message);
    for (IObj* object : m_pCashList)
        delete object;
}

bool CTulvanKernel::PushMessage(uint16_t kind, uint32_t id, uint16_t mainCmd, uint16_t subCmd,
                                const void* data, uint16_t length) {
    const uint32_t bytes = data ? length : 0;
    if (bytes <= kPooledBytes) {
        // A spare block is filled under the lock it is taken with: one lock a message.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_spare.empty()) {
            KernelMessage* message = m_spare.back();
            m_spare.pop_back();
            FillMessage(message, kind, id, mainCmd, subCmd, data, bytes);
            m_messages.push_back(message);
            ++m_work;
            return true;
        }
    }
    KernelMessage* message = NewMessage(bytes);
    FillMessage(message, kind, id, mainCmd, subCmd, data, bytes);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(message);
    ++m_work;
    return true;
}

bool CTulvanKernel::Initialize(void*) {
    return true;
}

const char* CTulvanKernel::GetVersion() {
    return "beta 0.1";
}

ISocketServer* CTulvanKernel::CreateSocketService(int handlerId) {
    auto* service = new (std::nothrow) CSocketService(handlerId, this);
    return service;
}

void CTulvanKernel::DispatchMessages(IMessageRespon* receiver, int count) {
    // The message delivered last goes back to the pool under the next pass's lock.
    KernelMessage* delivered = nullptr;
    for (int pass = 0; pass < std::max(count, 1); ++pass) {
        // Nothing queued and nothing waiting: the pass would do nothing.
        if (m_work.load() == 0) continue;
        KernelMessage* message = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (delivered) RecycleLocked(delivered), delivered = nullptr;
            // Every entry is asked: one that never agrees must not keep the others (and their
            // descriptors) alive. One log line per pass in which some entry stays.
            if (ReleaseWaitingLocked()) Log("didnot delete cash");
            if (m_messages.empty()) continue;
            message = m_messages.front();
            m_messages.pop_front();
            --m_work;
        }
        if (receiver) receiver->OnMessage(message);
        delivered = message;
    }
    if (delivered) {
        std::lock_guard<std::mutex> lock(m_mutex);
        RecycleLocked(delivered);
    }
}

void CTulvanKernel::RecycleLocked(KernelMessage* message) {
    if (BlockOf(message)->capacity == kPooledBytes && m_spare.size() < kMaxSpare) {
        if (m_spare.capacity() < kMaxSpare) m_spare.reserve(kMaxSpare);
        m_spare.push_back(message);
    } else {
        FreeMessage(message);
    }
}

bool CTulvanKernel::ReleaseWaitingLocked() {
    bool waiting = false;
    for (auto it = m_pCashList.begin(); it != m_pCashList.end();) {
        if ((*it)->CanRelease()) {
            delete *it;
            it = m_pCashList.erase(it);
            --m_work;
        } else {
            waiting = true;
            ++it;
        }
    }
    return waiting;
}

void CTulvanKernel::Track(CSocketService* service) {
    std::lock_guard<std::mutex> lock(m_runsMutex);
    m_services.insert(service);
}

void CTulvanKernel::Untrack(CSocketService* service) {
    std::lock_guard<std::mutex> lock(m_runsMutex);
    m_services.erase(service);
}

void CTulvanKernel::RunStarted() {
    std::lock_guard<std::mutex> lock(m_runsMutex);
    ++m_runs;
}

void CTulvanKernel::RunEnded() {
    std::lock_guard<std::mutex> lock(m_runsMutex);
    --m_runs;
    m_runsEnded.notify_all();
}

void CTulvanKernel::Shutdown(int timeoutMs) {
    std::vector<CSocketService*> services;
    {
        std::lock_guard<std::mutex> lock(m_runsMutex);
        services.assign(m_services.begin(), m_services.end());
    }
    // Closing is what the script's relaseSocket does: each loop stops within one pass.
    for (CSocketService* service : services)
        service->Close();
    {
        std::unique_lock<std::mutex> lock(m_runsMutex);
        if (!m_runsEnded.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_runs == 0; }))
            std::fprintf(stderr, "kernel: %d receive threads still running at quit\n", m_runs);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    ReleaseWaitingLocked();
}

void CTulvanKernel::SetLog(ILog* log) {
    m_pLog = log;
}

void CTulvanKernel::PushRelease(IObj* object) {
    if (!object) return;
    // Logged first: once the object is in the list the posting thread must be done with the kernel's
    // users, since the main thread may destroy the object (and whatever waited for it) at once.
    Log("m_pCashList push_back");
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pCashList.push_back(object);
    ++m_work;
}

void CTulvanKernel::Log(const char* text) {
    if (ILog* log = m_pLog.load()) log->Log(text);
}
