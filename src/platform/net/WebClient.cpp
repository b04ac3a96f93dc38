// What the two back-ends of WebClient share: issuing, refusing and cancelling requests, the
// offline switch and how an answer becomes a result. Each back-end runs the transfers (Poll, Run).
#include <algorithm>
#include <cctype>

#include "platform/net/WebRequest.h"

namespace engine {

const char* ToString(WebResultKind kind) {
    switch (kind) {
        case WebResultKind::Ok: return "Ok";
        case WebResultKind::ConnectionError: return "ConnectionError";
        case WebResultKind::ProtocolError: return "ProtocolError";
        case WebResultKind::Timeout: return "Timeout";
        case WebResultKind::TooLarge: return "TooLarge";
        case WebResultKind::Cancelled: return "Cancelled";
    }
    return "?";
}

namespace {

bool IsWebAddress(const std::string& url) {
    auto colon = url.find("://");
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return (scheme == "http" || scheme == "https") && url.size() > colon + 3;
}

}  // namespace

// The body is kept for a refusal too, so a caller can read the text sent with a 404.
WebResult AnsweredResult(long status, std::vector<uint8_t> body) {
    WebResult result;
    result.status = status;
    result.body = std::move(body);
    // A 3xx left over once redirects are followed (304, or one without a Location) carries no
    // content, so only 2xx counts as an answer.
    if (status < 200 || status >= 300) {
        result.kind = WebResultKind::ProtocolError;
        result.error = "HTTP " + std::to_string(status);
    } else {
        result.kind = WebResultKind::Ok;
    }
    return result;
}

// Status stays 0 and the body empty unless the caller sets them afterwards, as the curl worker
// does with the status.
WebResult FailedResult(WebResultKind kind, std::string error) {
    WebResult result;
    result.kind = kind;
    result.error = std::move(error);
    return result;
}

std::string TooLargeError(std::size_t maxBytes) { return "response larger than " + std::to_string(maxBytes) + " bytes"; }

WebRequestId WebClient::Get(const std::string& url, WebCallback done, const WebOptions& options) {
    auto request = std::make_unique<Request>();
    request->url = url;
    request->options = options;
    request->done = std::move(done);
    return Issue(std::move(request));
}

WebRequestId WebClient::Post(const std::string& url, std::string body, const std::string& contentType,
                             WebCallback done, const WebOptions& options) {
    auto request = std::make_unique<Request>();
    request->url = url;
    request->post = true;
    request->postBody = std::move(body);
    request->contentType = contentType;
    request->options = options;
    request->done = std::move(done);
    return Issue(std::move(request));
}

// Refused requests take the same road as real ones: they get an id and wait in finished_, so their
// callback runs from Poll() and never inside Get or Post, before the caller has the id.
WebRequestId WebClient::Issue(std::unique_ptr<Request> request) {
    WebRequestId id;
    {
        std::lock_guard lock(mutex_);
        // Copied to a local because the request is moved away below, and once the lock is gone
        // another thread may deliver and destroy it.
        id = request->id = nextId_++;
        ++undelivered_;
        if (!IsWebAddress(request->url)) {
            request->result = FailedResult(WebResultKind::ConnectionError, "unsupported address (only http and https): " + request->url);
            finished_.push_back(std::move(request));
        } else if (offline_) {
            request->result = FailedResult(WebResultKind::ConnectionError, "network is unreachable");
            finished_.push_back(std::move(request));
        } else {
            // Entered under the same lock as the queue, so a deterministic Poll() cannot miss a
            // request the worker has yet to pick up.
            inFlight_.insert(id);
            incoming_.push_back(std::move(request));
        }
    }
    finishedCv_.notify_all();
    WakeWorker();
    return id;
}

// Only queues the id; the worker applies it on its next round. An id that has already finished
// matches no running transfer and changes nothing.
void WebClient::Cancel(WebRequestId id) {
    {
        std::lock_guard lock(mutex_);
        cancelRequests_.push_back(id);
    }
    WakeWorker();
}

void WebClient::SetOffline(bool offline) {
    std::lock_guard lock(mutex_);
    offline_ = offline;
}

bool WebClient::Offline() const {
    std::lock_guard lock(mutex_);
    return offline_;
}

std::size_t WebClient::Pending() const {
    std::lock_guard lock(mutex_);
    return undelivered_;
}

// The transfer goes first: with curl its destructor detaches the handle, so nothing writes to the
// request while its result is replaced. The caller must be the thread that drives the transfers.
void WebClient::Finish(Request& request, WebResult result) {
    request.transfer.reset();
    request.result = std::move(result);
}

}  // namespace engine
