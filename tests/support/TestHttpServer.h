#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// A loopback HTTP server for transfer tests (cpp-httplib on 127.0.0.1, port 0). Its paths:
//   GET  /bytes/N      N bytes of Body(N) with a Content-Length
//   GET  /chunked/N    the same bytes, chunked, without a length
//   GET  /missing      404 with a short text body (and its length)
//   GET  /redirect/K   302 to /redirect/K-1; /redirect/0 goes to /bytes/1000
//   GET  /stall/N      announces 2N bytes, sends N, then sends nothing until the server stops
//   POST /echo         parses the multipart form and answers with one line per part (EchoLine)
//   POST /empty        200 with an empty body
class TestHttpServer {
  public:
    struct Part {
        std::string name;
        std::string filename;
        std::string contentType;
        std::string content;
    };

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    uint16_t port() const { return m_port; }
    // "http://127.0.0.1:PORT" followed by path.
    std::string url(const std::string& path) const;

    // The bytes that /bytes/N and /chunked/N send: byte i is i % 251.
    static std::string Body(size_t size);
    // One part as /echo describes it: "name=N;filename=F;type=T;bytes=HEX\n" (hex in lower case).
    static std::string EchoLine(const Part& part);
    // The parts of the latest /echo request, ordered by name.
    std::vector<Part> LastUpload();

  private:
    std::unique_ptr<httplib::Server> m_server;
    uint16_t m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::vector<Part> m_lastUpload;
    std::thread m_thread;
};
