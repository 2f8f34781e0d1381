// HTTP responses (status line, headers and body) through the download and upload paths: a loopback
// server answers every request with the input and closes. The first input byte chooses the path: a
// CDownAsset download (which follows redirects), a CurlAsset download, or a CurlAsset form upload.
// Requests to any other host go to a refusing proxy, so a redirect never leaves the machine.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "CDownAsset.h"
#include "CurlAsset.h"
#include "FuzzSupport.h"
#include "KernelInterfaces.h"
#include "KernelMessage.h"
#include "RefusingPort.h"
#include "TransferTestSupport.h"
#include "base/AutoreleasePool.h"

namespace {

// Replays the current response to the first connection after it was set: reads the request head,
// writes the bytes, shuts its side and reads until the client closes (closing with unread bytes would
// reset the connection). Later connections (a followed redirect) are closed at once, so that a
// redirect to itself fails fast instead of looping until the low-speed limit ends it.
class ReplayServer {
  public:
    ReplayServer() : m_listener(FuzzLoopbackListener(&m_port)) { std::thread([this] { AcceptLoop(); }).detach(); }
    uint16_t port() const { return m_port; }
    void SetResponse(std::string response) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_response = std::move(response);
        m_served = false;
    }

  private:
    void AcceptLoop() {
        for (;;) {
            const int connection = FuzzAccept(m_listener);
            if (connection < 0) continue;
            std::string response;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_served) {
                    ::close(connection);
                    continue;
                }
                m_served = true;
                response = m_response;
            }
            std::thread([connection, response] { Serve(connection, response); }).detach();
        }
    }
    static void Serve(int connection, const std::string& response) {
        std::string request;
        char chunk[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = FuzzRetry([&] { return ::recv(connection, chunk, sizeof chunk, 0); });
            if (n <= 0) break;
            request.append(chunk, static_cast<size_t>(n));
        }
        FuzzReplayAndClose(connection, response.data(), response.size());
    }
    uint16_t m_port = 0;
    int m_listener = -1;
    std::mutex m_mutex;
    std::string m_response;
    bool m_served = false;
};

class Reports : public IMessageRespon {
  public:
    void OnMessage(KernelMessage* message) override {
        if (message->kind == kMsgDownload && message->mainCmd >= kDownFinished) finished = true;
    }
    bool finished = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ReplayServer* const server = [] {
        MakeEngineOnMainThread();
        static RefusingPort proxy;
        const std::string refusing = "http://127.0.0.1:" + std::to_string(proxy.port());
        ::setenv("http_proxy", refusing.c_str(), 1);
        ::setenv("HTTPS_PROXY", refusing.c_str(), 1);
        ::setenv("no_proxy", "127.0.0.1", 1);
        return new ReplayServer();
    }();
    const int path = FuzzTakeByte(data, size) % 3;
    server->SetResponse(FuzzText(data, size));
    const std::string url = "http://127.0.0.1:" + std::to_string(server->port()) + "/file.bin";
    const std::string saveDir = FuzzDir().file("down");
    bool done = false;
    if (path == 0) {
        Reports reports;
        CDownAsset::start(url.c_str(), "file.bin", saveDir.c_str(), 4242);
        done = RunFramesUntil([&] { return reports.finished; },
                              [&] { GetTulvanKernel()->DispatchMessages(&reports, 64); });
    } else if (path == 1) {
        CurlAsset* asset = CurlAsset::createDownloader("onDone", url);
        asset->downloadFile(saveDir, "file.bin", 5, 20,
                            [&](CurlAsset*, int, const std::string&, const std::string&) { done = true; });
        done = RunFramesUntil([&] { return done; });
    } else {
        FuzzDir().write("upload.txt", "part");
        CurlAsset* asset = CurlAsset::createUploader(url, FuzzDir().file("upload.txt"));
        asset->addToForm("name", "value", "");
        asset->addToFileForm("file", FuzzDir().file("upload.txt"), "text/plain");
        asset->uploadFile(5, 20, [&](CurlAsset*, int, const std::string&) { done = true; });
        done = RunFramesUntil([&] { return done; });
    }
    // A transfer that does not end is a finding too (a server must not hold a download forever).
    if (!done) __builtin_trap();
    cocos2d::Director::getInstance()->getScheduler()->runPostedFunctions();
    cocos2d::AutoreleasePool::getInstance()->clear();
    return 0;
}
