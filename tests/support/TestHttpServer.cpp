/*
 * Serves a fixed set of GET and POST routes on a loopback port through a cpp-httplib server that
 * runs on its own thread. The byte routes all draw from one shared block through writeBody, so any
 * offset maps to the right phase of Body. The /stall provider blocks on m_changed until the
 * destructor sets m_stopping, and /echo stores its parts under m_mutex for LastUpload. The
 * constructor returns only once the server runs, and the destructor must wake stalled providers
 * before stop and join can finish.
 */
#include "TestHttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Body repeats with this period, so offset % kCycle is the phase of byte offset.
constexpr size_t kCycle = 251;

// Body bytes from any offset: a block that holds the cycle many times over, so a window of up to
// kBlock bytes starting at any phase is one contiguous piece.
const std::string& bodyBlock() {
    // Holds 1025 cycles (257275 bytes), one cycle more than writeBody ever sends in one piece.
    static const std::string block = TestHttpServer::Body(kCycle * 1024 + kCycle);
    return block;
}

bool writeBody(size_t offset, size_t length, httplib::DataSink& sink) {
    const std::string& block = bodyBlock();
    // At most 1024 cycles (257024 bytes) per call, so even phase 250 ends inside the block; for
    // offset 1000 and length 300000 the phase is 247 and 257024 bytes go out, and the provider is
    // called again from the new offset for the rest.
    const size_t piece = std::min(length, block.size() - kCycle);
    return sink.write(block.data() + offset % kCycle, piece);
}

size_t pathNumber(const httplib::Request& request) {
    // The digits the route's regex captured; a number too big for unsigned long long makes stoull
    // throw.
    return static_cast<size_t>(std::stoull(request.matches[1].str()));
}

} // namespace

std::string TestHttpServer::Body(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % kCycle);
    return bytes;
}

std::string TestHttpServer::EchoLine(const Part& part) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : part.content) {
        // High nibble first, so byte 0xA3 becomes "a3".
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return "name=" + part.name + ";filename=" + part.filename + ";type=" + part.contentType + ";bytes=" + hex + "\n";
}

TestHttpServer::TestHttpServer() : m_server(std::make_unique<httplib::Server>()) {
    httplib::Server& server = *m_server;
    // An idle kept-alive connection holds a server thread this long; stop() waits for it.
    server.set_keep_alive_timeout(1);
    server.Get(R"(/bytes/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content_provider(pathNumber(request), "application/octet-stream",
                                      [](size_t offset, size_t length, httplib::DataSink& sink) {
                                          return writeBody(offset, length, sink);
                                      });
    });
    server.Get(R"(/chunked/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        const size_t size = pathNumber(request);
        response.set_chunked_content_provider("application/octet-stream",
                                              [size](size_t offset, httplib::DataSink& sink) {
                                                  if (offset >= size) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  // At most 4096 bytes per chunk; once offset reaches
                                                  // size the sink is closed, so /chunked/0 sends no
                                                  // data at all.
                                                  return writeBody(offset, std::min<size_t>(size - offset, 4096), sink);
                                              });
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("no such file: /missing\n", "text/plain");
    });
    server.Get(R"(/redirect/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        const size_t left = pathNumber(request);
        // Each hop lowers K by one: /redirect/2 goes to /redirect/1, then /redirect/0, then
        // /bytes/1000, which is K + 1 redirects.
        response.set_redirect(left == 0 ? "/bytes/1000" : "/redirect/" + std::to_string(left - 1));
    });
    server.Get(R"(/stall/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
        const size_t sent = pathNumber(request);
        response.set_content_provider(sent * 2, "application/octet-stream",
                                      [this, sent](size_t offset, size_t length, httplib::DataSink& sink) {
                                          // For /stall/100 the length is 200; offsets below 100
                                          // get real bytes, and the piece is cut so it never
                                          // passes sent.
                                          if (offset < sent) return writeBody(offset, std::min(length, sent - offset), sink);
                                          std::unique_lock<std::mutex> lock(m_mutex);
                                          // Blocks this server thread until the destructor sets
                                          // m_stopping; returning false then aborts the response,
                                          // whose announced length was never reached.
                                          m_changed.wait(lock, [this] { return m_stopping; });
                                          return false;
                                      });
    });
    server.Post("/echo", [this](const httplib::Request& request, httplib::Response& response) {
        std::vector<Part> parts;
        std::string text;
        // request.files is keyed by part name, so parts and lines come out ordered by name.
        for (const auto& entry : request.files) {
            parts.push_back({entry.second.name, entry.second.filename, entry.second.content_type, entry.second.content});
            text += EchoLine(parts.back());
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Under the lock because LastUpload reads this from the test's thread while handlers
            // run on server threads.
            m_lastUpload = parts;
        }
        response.set_content(text, "text/plain");
    });
    server.Post("/empty", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("the test HTTP server cannot bind");
    m_port = static_cast<uint16_t>(port);
    // The lambda captures the server by reference; the destructor joins this thread before
    // m_server goes.
    m_thread = std::thread([&server] { server.listen_after_bind(); });
    // stop() only ends a server that runs; connections meanwhile wait in the listen queue.
    while (!server.is_running())
        std::this_thread::yield();
}

TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    // Wakes any stalled /stall provider first, because stop waits for the threads still handling
    // requests.
    m_changed.notify_all();
    m_server->stop();
    m_thread.join();
}

std::string TestHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<TestHttpServer::Part> TestHttpServer::LastUpload() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastUpload;
}
