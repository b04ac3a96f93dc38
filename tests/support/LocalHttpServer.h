// A small HTTP/1.1 server on 127.0.0.1 for tests: one connection at a time, "Connection: close".
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Serves canned or computed answers to HTTP clients inside a test. The constructor binds a
// loopback port and starts one worker thread, which accepts a connection, reads a request, records
// it, asks the handler for a response and writes that back before taking the next connection. The
// handler therefore runs on the worker thread, while the request list is shared with the test's
// thread under a mutex. Destruction stops and joins the worker.
struct HttpRequest {
    std::string method;
    std::string path;
    std::string body;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    int delayMs = 0;        // wait before answering
    bool sendLength = true; // false: no Content-Length, the end of the connection ends the body
    std::vector<std::pair<std::string, std::string>> headers;  // extra headers, e.g. Location
    size_t cutAfter = std::string::npos;  // close the connection after this many body bytes
};

class LocalHttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    // port 0 picks a free port.
    explicit LocalHttpServer(Handler handler, int port = 0) : handler_(std::move(handler)) { Listen(port); }
    ~LocalHttpServer() { Stop(); }

    int Port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Returns a copy made under the lock, so the caller can walk it while the worker goes on
    // recording.
    std::vector<HttpRequest> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // Must not be called from the handler, which runs on the thread joined here. The socket is
    // closed only after the join, so the worker never polls a closed descriptor; fd_ at -1 makes a
    // second call do nothing.
    void Stop() {
        if (fd_ < 0) return;
        stop_ = true;
        thread_.join();
        ::close(fd_);
        fd_ = -1;
    }

    // A port on which nothing listens (connections are refused).
    static int FreePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }

private:
    void Listen(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind failed");
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        stop_ = false;
        // Started last, once fd_ and port_ are set, because the worker uses the socket at once.
        thread_ = std::thread([this] { Serve(); });
    }

    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms timeout lets the loop look at stop_ again when no client comes.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            Handle(c);
            ::close(c);
        }
    }

    void Handle(int c) {
        std::string data;
        char buf[4096];
        size_t headerEnd = std::string::npos;
        size_t want = 0;
        // A request may arrive in several pieces. Two seconds of silence or an early close drops
        // it, unrecorded and unanswered.
        for (;;) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            data.append(buf, static_cast<size_t>(n));
            if (headerEnd == std::string::npos) {
                headerEnd = data.find("\r\n\r\n");
                if (headerEnd != std::string::npos) {
                    std::string head = data.substr(0, headerEnd);
                    // Header names are case-insensitive; only this copy is lowered, so path and
                    // body keep their case.
                    for (auto& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                    auto cl = head.find("content-length:");
                    want = cl == std::string::npos ? 0 : std::stoul(head.substr(cl + 15));
                }
            }
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + want) break;
        }
        HttpRequest req;
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving method "GET" and path "/a".
        auto sp1 = data.find(' ');
        auto sp2 = data.find(' ', sp1 + 1);
        req.method = data.substr(0, sp1);
        req.path = data.substr(sp1 + 1, sp2 - sp1 - 1);
        req.body = data.substr(headerEnd + 4, want);
        {
            // Released before the handler runs, so a handler may call Requests() without deadlock.
            std::lock_guard lock(mutex_);
            requests_.push_back(req);
        }
        HttpResponse res = handler_(req);
        // Sleeps in 10 ms slices so Stop() can cut the delay short; a delayMs of 25 takes three
        // slices.
        for (int waited = 0; waited < res.delayMs && !stop_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string out = "HTTP/1.1 " + std::to_string(res.status) + " X\r\nContent-Type: " + res.contentType +
                          "\r\n";
        // States the full size even when cutAfter shortens the body: with 10 bytes and cutAfter 4,
        // the client is promised 10 and receives 4.
        if (res.sendLength) out += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
        for (auto& [name, value] : res.headers) out += name + ": " + value + "\r\n";
        out += "Connection: close\r\n\r\n" + res.body.substr(0, res.cutAfter);
        size_t sent = 0;
        while (sent < out.size()) {
            // MSG_NOSIGNAL turns a client that hung up into an error return instead of a SIGPIPE
            // that would end the test process.
            ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<HttpRequest> requests_;
};
