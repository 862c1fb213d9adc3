#pragma once
// Local endpoints for the web client tests, all on 127.0.0.1: a cpp-httplib server on an
// ephemeral port, a port that accepts connections and then stays silent, and a port that refuses.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace webtest {

// Runs `server` on its own thread once routes are set; stops it on destruction. Handlers that wait
// must watch stopping(), or stopping the server waits for them.
class TestServer {
public:
    explicit TestServer(std::unique_ptr<httplib::Server> server, std::string scheme = "http")
        : server_(std::move(server)), scheme_(std::move(scheme)) {
        // Each kept-alive connection holds a worker; the default pool is too small for the
        // parallel tests and queued requests would look like a stalled server.
        server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
    }
    ~TestServer() { stop(); }

    httplib::Server& http() { return *server_; }
    const std::atomic<bool>& stopping() const { return stopping_; }

    void start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("test server could not bind");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void stop() {
        if (!thread_.joinable()) return;
        stopping_ = true;
        server_->stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
};

// A bound socket on 127.0.0.1. Listening, the kernel completes every TCP handshake but nothing is
// ever read or answered: a server that hangs. Not listening, every connection is refused.
class RawPort {
public:
    explicit RawPort(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("raw port could not bind");
        if (listening && ::listen(fd_, 16) != 0) throw std::runtime_error("raw port could not listen");
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~RawPort() { ::close(fd_); }
    RawPort(const RawPort&) = delete;
    RawPort& operator=(const RawPort&) = delete;

    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace webtest
