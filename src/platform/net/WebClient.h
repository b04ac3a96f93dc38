// HTTP GET/POST on a libcurl worker thread (the page's fetch() in the browser); results come back
// on the main thread in Poll().
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

enum class WebResultKind {
    Ok,               // 2xx final answer, body complete
    ConnectionError,  // no answer: refused, unresolved, offline, not an http/https address,
                      // too many redirects, a body cut short of its Content-Length
    ProtocolError,    // the final answer was not 2xx (>= 400, or a 3xx such as 304 left over)
    Timeout,          // the whole request took longer than WebOptions::timeoutSeconds
    TooLarge,         // the body passed WebOptions::maxBytes; what arrived is dropped
    Cancelled,        // WebClient::Cancel before it finished
};

const char* ToString(WebResultKind kind);

struct WebOptions {
    double timeoutSeconds = 30.0;              // whole request, connect included
    std::size_t maxBytes = 64u * 1024 * 1024;  // body size cap
    std::vector<std::pair<std::string, std::string>> headers;  // extra request headers
};

struct WebResult {
    WebResultKind kind = WebResultKind::ConnectionError;
    long status = 0;             // HTTP status, 0 when no answer came
    std::vector<uint8_t> body;   // empty unless Ok or ProtocolError
    std::string error;           // human-readable reason, empty when Ok
    bool Ok() const { return kind == WebResultKind::Ok; }
    std::string Text() const { return std::string(body.begin(), body.end()); }
};

using WebRequestId = uint64_t;  // 0 is never a valid id
using WebCallback = std::function<void(const WebResult&)>;

class WebClient {
public:
    // A GET follows redirects (http and https only) up to this many; one more fails the request.
    // A POST follows none: its 3xx is a ProtocolError, so a moved collector keeps what it was sent.
    static constexpr int kMaxRedirects = 5;

    WebClient();
    ~WebClient();  // abandons unfinished requests: their callbacks never run
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // Any thread. The callback runs later on the thread that calls Poll().
    WebRequestId Get(const std::string& url, WebCallback done, const WebOptions& options = {});
    WebRequestId Post(const std::string& url, std::string body, const std::string& contentType,
                      WebCallback done, const WebOptions& options = {});
    // The request ends as Cancelled unless it already finished; its callback still runs in Poll().
    void Cancel(WebRequestId id);

    // Main thread, once per frame: runs the callbacks of finished requests in request order.
    // Deterministic mode first waits until every request issued before this call has finished,
    // so each result arrives on the frame after its request whatever the network's speed.
    void Poll();
    void SetDeterministic(bool on) { deterministic_ = on; }
    bool Deterministic() const { return deterministic_; }

    // Offline: every new request fails as ConnectionError without touching the network.
    void SetOffline(bool offline);
    bool Offline() const;

    // Requests issued and not yet delivered by Poll().
    std::size_t Pending() const;

private:
    struct Request;   // platform/net/WebRequest.h
    struct Transfer;  // the back-end's state of a running transfer
    WebRequestId Issue(std::unique_ptr<Request> request);
    void WakeWorker();  // the back-end's: new requests or cancels are waiting
    void Run();
    void Finish(Request& request, WebResult result);  // ends its transfer
    static std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* request);

    mutable std::mutex mutex_;
    std::condition_variable finishedCv_;
    std::deque<std::unique_ptr<Request>> incoming_;   // issued, not yet picked up by the worker
    std::vector<std::unique_ptr<Request>> finished_;  // waiting for Poll()
    std::vector<WebRequestId> cancelRequests_;
    WebRequestId nextId_ = 1;
    std::size_t undelivered_ = 0;  // issued and not yet delivered
    std::set<WebRequestId> inFlight_;  // issued and not yet finished
    bool offline_ = false;
    bool stopping_ = false;
    bool deterministic_ = false;
    void* multi_ = nullptr;  // CURLM*, used by the worker; wakeup is thread-safe
    std::thread worker_;
};

}  // namespace engine
