#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "KernelInterfaces.h"
#include "ScriptHandlerCaller.h"

namespace cocos2d {
class CCmd_Data;
}

// The main-thread receiver of kernel messages: once a frame it has the kernel dispatch one message
// and turns it into a call of the Lua handler that the message names. Also the kernel's log sink,
// which discards every line. Handlers are called through the caller the Lua bindings install; without
// one, messages are dropped. A handler is forgotten after its last message: a transfer's final report,
// or the note a socket service posts behind its last event.
class CClientKernel : public cocos2d::Node, public IMessageRespon, public ILog {
  public:
    CClientKernel() = default;
    ~CClientKernel() override = default;

    // The per-frame pump; the frame time is not used.
    void PumpKernel(float dt);
    void SetHandlerCaller(IScriptHandlerCaller* caller) { m_pCaller = caller; }
    bool IsReady() const { return true; }

    void OnMessage(KernelMessage* message) override;
    void Log(const char* text) override;

  private:
    void OnSocketConnected(const KernelMessage& message);
    void OnSocketData(const KernelMessage& message);
    void OnSocketClosed(const KernelMessage& message);
    void OnSocketStatus(const KernelMessage& message);
    void OnAssetResult(const KernelMessage& message);
    // Calls the handler with the buffer (nothing when id is 0 or names no function).
    void CallHandlerWithCmd(uint32_t id, cocos2d::CCmd_Data* data);
    // Calls the handler with two integers.
    void CallHandlerWithNumbers(uint32_t id, int first, int second);
    // Forgets the handler's function once its last message has been delivered (nothing for id 0).
    void ReleaseHandler(uint32_t id);

    IScriptHandlerCaller* m_pCaller = nullptr;
};
