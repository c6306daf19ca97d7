// An HTTP server for the tests on 127.0.0.1 (a port of the system's choice): it answers GET
// requests from a table of paths, records what it was asked, and stops when the test ends or at
// the latest after a minute.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace touchtool::test {

class TestHttpServer {
  public:
    // How a reply's body is framed.
    enum class Framing {
        kLength,     // with its Content-Length
        kUntilClose, // without its length: the body ends with the connection
        kChunked,    // in chunks (Transfer-Encoding: chunked), ended by the last (empty) chunk
        kChunkedCut, // in chunks, the body whole but the last chunk never sent
    };
    struct Reply {
        int status = 200;
        std::string body;
        Framing framing = Framing::kLength;
        size_t missing = 0;        // bytes of the announced length that are never sent
        std::string location = {}; // a Location header (a redirect), when not empty
    };
    explicit TestHttpServer(std::map<std::string, Reply> routes);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    // "http://127.0.0.1:PORT"
    std::string Url() const;
    // One line per request: the path and the User-Agent, "PATH AGENT".
    std::vector<std::string> Requests() const;

  private:
    void Serve();
    void Answer(int connection);

    std::map<std::string, Reply> routes_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

} // namespace touchtool::test
