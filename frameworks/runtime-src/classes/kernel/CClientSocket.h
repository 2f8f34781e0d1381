#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "ISocketServer.h"

namespace cocos2d {

class CCmd_Data;

// The script's handle on one game-server connection: it holds the connection's socket service
// (made by the kernel for the script's handler id) and forwards to it. The wrapper never destroys
// the service: the service hands itself to the kernel when its run ends. A service that never
// connected has no run, so the wrapper's destructor closes it (the kernel then destroys it).
class CClientSocket : public Node, public ISocketServer {
  public:
    // Autoreleased; asks the kernel for a service bound to handlerId.
    static CClientSocket* create(int handlerId);
    ~CClientSocket() override;

    // The script's one reference: taken once when the script gets the wrapper, given up once; later
    // calls do nothing, so a second close never drops a reference the script does not hold.
    void RetainForScript();
    void ReleaseForScript();

    bool Connect(const char* host, uint16_t port, const uint8_t* key) override;
    bool Send(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t length) override;
    void Close() override;
    bool IsAlive() override;
    void SetHeartbeatKeep(bool keep) override;
    void SetDelayTime(int milliseconds) override;
    void SetWaitTime(int seconds) override;

    // Sends the buffer's main and sub command and its getLength() bytes; true when it went out.
    bool SendCmdData(CCmd_Data* data);

  private:
    explicit CClientSocket(int handlerId);

    ISocketServer* m_pService;
    bool m_bScriptHeld = false;
    bool m_bConnected = false;
    bool m_bClosed = false;
};

} // namespace cocos2d
