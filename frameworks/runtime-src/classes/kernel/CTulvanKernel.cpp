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
} // namespace

extern "C" ITulvanKernel* GetTulvanKernel() {
    return g_pTulvanKernel;
}

CTulvanKernel::~CTulvanKernel() {
    for (KernelMessage* message : m_messages) {
        delete[] message->data;
        delete message;
    }
    for (IObj* object : m_pCashList)
        delete object;
}

bool CTulvanKernel::PushMessage(uint16_t kind, uint32_t id, uint16_t mainCmd, uint16_t subCmd,
                                const void* data, uint16_t length) {
    auto* message = new KernelMessage();
    message->id = id;
    message->kind = kind;
    message->mainCmd = mainCmd;
    message->subCmd = subCmd;
    if (data && length) {
        message->data = new uint8_t[length];
        std::memcpy(message->data, data, length);
        message->length = length;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(message);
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
    for (int pass = 0; pass < std::max(count, 1); ++pass) {
        KernelMessage* message = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Every entry is asked: one that never agrees must not keep the others (and their
            // descriptors) alive. One log line per pass in which some entry stays.
            if (ReleaseWaitingLocked()) Log("didnot delete cash");
            if (m_messages.empty()) continue;
            message = m_messages.front();
            m_messages.pop_front();
        }
        if (receiver) receiver->OnMessage(message);
        delete[] message->data;
        delete message;
    }
}

bool CTulvanKernel::ReleaseWaitingLocked() {
    bool waiting = false;
    for (auto it = m_pCashList.begin(); it != m_pCashList.end();) {
        if ((*it)->CanRelease()) {
            delete *it;
            it = m_pCashList.erase(it);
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
}

void CTulvanKernel::Log(const char* text) {
    if (ILog* log = m_pLog.load()) log->Log(text);
}
