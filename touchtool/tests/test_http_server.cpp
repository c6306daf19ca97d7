/*
 * Serves canned replies from one background thread, one connection at a time: accept, read the
 * request head, record it, send the framed reply, close. The constructor listens before it starts
 * the thread, so a client can connect as soon as the object exists. The recorded requests are
 * shared with the test's thread and guarded by lock_; the routes stay unchanged once the thread
 * runs and need no lock.
 */
#include "tests/test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace touchtool::test {

// The server stops by itself after this long.
constexpr auto kServerLifetime = std::chrono::seconds(60);
// Bounds how long an idle server takes to notice stop_, and so how long the destructor waits for
// it.
constexpr int kPollMs = 50;
// The size of the chunks a chunked reply is sent in.
constexpr size_t kChunkBytes = 1000;

// The zeroed address asks for port 0, which lets the system choose; getsockname() then tells which
// one it took. If a step fails, no thread starts and port_ stays 0.
TestHttpServer::TestHttpServer(std::map<std::string, Reply> routes) : routes_(std::move(routes)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

// The thread is joined before the listener closes, so it never polls a closed or reused
// descriptor.
TestHttpServer::~TestHttpServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

std::string TestHttpServer::Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> TestHttpServer::Requests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
}

void TestHttpServer::Serve() {
    auto end = std::chrono::steady_clock::now() + kServerLifetime;
    while (!stop_ && std::chrono::steady_clock::now() < end) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        Answer(connection);
        ::close(connection);
    }
}

// The value of a header line of the request, empty when it is absent.
static std::string Header(const std::string &request, const std::string &name) {
    // The leading line break ties the name to the start of a header line; the match is
    // case-sensitive.
    std::string key = "\r\n" + name + ": ";
    size_t at = request.find(key);
    if (at == std::string::npos) return std::string();
    size_t start = at + key.size();
    return request.substr(start, request.find("\r\n", start) - start);
}

// The body in chunks of kChunkBytes (the last one shorter), each with its size line.
static std::string Chunks(const std::string &body) {
    std::string chunks;
    // A body of 2500 bytes becomes chunks with the sizes 3e8, 3e8 and 1f4 (hexadecimal). An empty
    // body gives no chunk, and the closing empty chunk is left to Answer().
    for (size_t at = 0; at < body.size(); at += kChunkBytes) {
        const std::string chunk = body.substr(at, kChunkBytes);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        chunks += size + chunk + "\r\n";
    }
    return chunks;
}

void TestHttpServer::Answer(int connection) {
    std::string request;
    char buffer[4096];
    // The head may arrive in pieces, so reading goes on to the blank line. A client that closes
    // early or stays silent for two seconds is dropped unrecorded.
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd p{connection, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return;
        ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.append(buffer, static_cast<size_t>(n));
    }
    size_t pathStart = request.find(' ') + 1;
    std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
    {
        // Recorded before the reply is sent, so a client that has its answer finds the request in
        // Requests().
        std::lock_guard<std::mutex> hold(lock_);
        requests_.push_back(path + " " + Header(request, "User-Agent"));
    }
    auto it = routes_.find(path);
    Reply reply = it != routes_.end() ? it->second : Reply{404, "not here"};
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nConnection: close\r\n";
    if (!reply.location.empty()) head += "Location: " + reply.location + "\r\n";
    std::string whole;
    switch (reply.framing) {
    case Framing::kLength:
        // A body of 10 bytes with 5 missing announces 15, and the connection closes after 10.
        head += "Content-Length: " + std::to_string(reply.body.size() + reply.missing) + "\r\n";
        whole = head + "\r\n" + reply.body;
        break;
    case Framing::kUntilClose: whole = head + "\r\n" + reply.body; break;
    case Framing::kChunked:
    case Framing::kChunkedCut:
        whole = head + "Transfer-Encoding: chunked\r\n\r\n" + Chunks(reply.body);
        if (reply.framing == Framing::kChunked) whole += "0\r\n\r\n";
        break;
    }
    for (size_t sent = 0; sent < whole.size();) {
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client's
        // hang-up into an error instead of a signal that would end the test process.
        ssize_t n = ::send(connection, whole.data() + sent, whole.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

} // namespace touchtool::test
