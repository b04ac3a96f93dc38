/*
 * Runs HTTP requests as libcurl easy handles, all driven by one multi handle on a worker thread.
 * Issue() numbers a request and queues it in incoming_, or puts it straight into finished_ when it
 * cannot be sent; Run() takes the queue, drives the transfers and moves ended requests to
 * finished_; Poll() takes them from there and runs their callbacks on its own thread. mutex_
 * guards the queues, the ids and the counters, while a picked-up request belongs to the worker
 * alone until it is published in finished_. The worker must be joined before the multi handle is
 * cleaned up.
 */
#include "platform/net/WebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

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
    // Reached only by a value outside the enumeration.
    return "?";
}

// Held by one owner at a time: incoming_, then the worker's active list, then finished_, then
// Poll(). Only the unique_ptr moves, so the object keeps its address and curl can hold pointers to
// it and its buffers.
struct WebClient::Request {
    WebRequestId id = 0;
    std::string url;
    bool post = false;
    std::string postBody;
    std::string contentType;
    WebOptions options;
    WebCallback done;
    WebResult result;
    // Worker-side state.
    CURL* easy = nullptr;
    // curl uses the list without copying it, so it has to live as long as the easy handle.
    curl_slist* headers = nullptr;
    // Set by WriteBody and read by Run(), because curl itself reports only a general write error
    // for that abort.
    bool tooLarge = false;
    // Zeroed at the start, so an empty first character means curl gave no detail and the generic
    // text is used.
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

// curl's global set-up is per process, so all clients share this flag.
std::once_flag g_curlInit;

bool IsWebAddress(const std::string& url) {
    auto colon = url.find("://");
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return (scheme == "http" || scheme == "https") && url.size() > colon + 3;
}

}  // namespace

// curl calls this on the worker, from inside curl_multi_perform, possibly many times per response;
// each call appends one piece to the request's body.
size_t WebClient::WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<WebClient::Request*>(user);
    size_t bytes = size * count;
    auto& body = request->result.body;
    // Tested before appending, so the body never grows past the cap. With maxBytes 100 and 80
    // bytes held, a piece of 30 is refused and a piece of 20 is accepted.
    if (body.size() + bytes > request->options.maxBytes) {
        request->tooLarge = true;
        return 0;  // makes curl abort the transfer with CURLE_WRITE_ERROR
    }
    body.insert(body.end(), data, data + bytes);
    return bytes;
}

WebClient::WebClient() {
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Must come before the thread starts, because Run() reads multi_ once on entry.
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { Run(); });
}

WebClient::~WebClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Ends the worker's wait early; without it the flag would be noticed only when the wait of up
    // to 100 ms runs out.
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    worker_.join();
    // Only after the join: the worker uses the multi handle until it returns, and it detaches its
    // remaining easy handles on the way out.
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

WebRequestId WebClient::Get(const std::string& url, WebCallback done, const WebOptions& options) {
    auto request = std::make_unique<Request>();
    request->url = url;
    request->options = options;
    // An empty callback is allowed; Poll() tests for it before calling.
    request->done = std::move(done);
    return Issue(std::move(request));
}

WebRequestId WebClient::Post(const std::string& url, std::string body, const std::string& contentType,
                             WebCallback done, const WebOptions& options) {
    auto request = std::make_unique<Request>();
    request->url = url;
    request->post = true;
    // The body is kept in the request for the whole transfer, since curl reads it from there
    // instead of copying it.
    request->postBody = std::move(body);
    request->contentType = contentType;
    request->options = options;
    request->done = std::move(done);
    return Issue(std::move(request));
}

WebRequestId WebClient::Issue(std::unique_ptr<Request> request) {
    WebRequestId id;
    {
        std::lock_guard lock(mutex_);
        // Numbered under the lock, so ids rise in issue order. The local copy is needed because
        // the request is moved away before the return.
        id = request->id = nextId_++;
        ++undelivered_;
        // A request that fails here still goes through finished_, so its callback runs in Poll()
        // and never inside Get() or Post(). It skips inFlight_, which leaves a deterministic
        // Poll() nothing to wait for.
        if (!IsWebAddress(request->url)) {
            request->result.kind = WebResultKind::ConnectionError;
            request->result.error = "unsupported address (only http and https): " + request->url;
            finished_.push_back(std::move(request));
        } else if (offline_) {
            request->result.kind = WebResultKind::ConnectionError;
            request->result.error = "network is unreachable";
            finished_.push_back(std::move(request));
        } else {
            inFlight_.insert(id);
            incoming_.push_back(std::move(request));
        }
    }
    finishedCv_.notify_all();
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    return id;
}

// Only records the id; the worker applies it on its next round. An id that is unknown or already
// finished changes no result.
void WebClient::Cancel(WebRequestId id) {
    {
        std::lock_guard lock(mutex_);
        cancelRequests_.push_back(id);
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void WebClient::SetOffline(bool offline) {
    std::lock_guard lock(mutex_);
    // Affects requests issued from now on; those already queued or running continue.
    offline_ = offline;
}

bool WebClient::Offline() const {
    std::lock_guard lock(mutex_);
    return offline_;
}

std::size_t WebClient::Pending() const {
    std::lock_guard lock(mutex_);
    // Includes finished requests that still wait for Poll(), and those that failed in Issue().
    return undelivered_;
}

// Detaches the handle from the multi handle before destroying it, then frees the header list it
// was using. The stored result is replaced whole, so a partly received body is lost unless the
// caller moved it into the new result first.
void WebClient::Finish(Request& request, WebResult result) {
    if (request.easy) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), request.easy);
        curl_easy_cleanup(request.easy);
        request.easy = nullptr;
    }
    if (request.headers) {
        curl_slist_free_all(request.headers);
        request.headers = nullptr;
    }
    request.result = std::move(result);
}

void WebClient::Poll() {
    std::vector<std::unique_ptr<Request>> ready;
    {
        std::unique_lock lock(mutex_);
        // The limit for this call. If nextId_ is 8, ids 1 to 7 may be delivered, and a request
        // issued as 8 during the wait is left for the next Poll().
        WebRequestId issuedBefore = nextId_;
        // inFlight_ is ordered, so its first id is the oldest unfinished one and testing it is
        // enough. The wait releases mutex_, which the worker needs to publish results.
        if (deterministic_) {
            // Every request older than this frame must be in finished_ before anything is delivered.
            finishedCv_.wait(lock, [&] { return inFlight_.empty() || *inFlight_.begin() >= issuedBefore; });
        }
        for (auto it = finished_.begin(); it != finished_.end();) {
            if ((*it)->id < issuedBefore) {
                ready.push_back(std::move(*it));
                it = finished_.erase(it);
            } else {
                ++it;
            }
        }
        undelivered_ -= ready.size();
    }
    // finished_ is in completion order; sorting by id restores request order.
    std::sort(ready.begin(), ready.end(), [](auto& a, auto& b) { return a->id < b->id; });
    for (auto& request : ready) {
        // Called without the lock, so a callback may issue or cancel requests, which lock mutex_
        // themselves.
        if (request->done) request->done(request->result);
    }
}

// Each round picks up new requests, applies cancels, lets curl work, collects ended transfers and
// then sleeps until something happens.
void WebClient::Run() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    std::vector<std::unique_ptr<Request>> active;
    std::set<WebRequestId> cancelled;

    // Frees the curl state first, then updates inFlight_ and finished_ under one lock, so Poll()
    // never sees a request missing from both. Erasing invalidates the iterator, so the next one is
    // returned.
    auto complete = [&](std::vector<std::unique_ptr<Request>>::iterator it, WebResult result) {
        Finish(**it, std::move(result));
        {
            std::lock_guard lock(mutex_);
            inFlight_.erase((*it)->id);
            finished_.push_back(std::move(*it));
        }
        finishedCv_.notify_all();
        return active.erase(it);
    };

    for (;;) {
        std::deque<std::unique_ptr<Request>> picked;
        std::vector<WebRequestId> cancels;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            // Requests and cancels are taken under the same lock, so a cancel made with a returned
            // id cannot arrive ahead of its request. The curl calls then run without the lock.
            picked.swap(incoming_);
            cancels.swap(cancelRequests_);
        }
        for (auto id : cancels) cancelled.insert(id);

        for (auto& request : picked) {
            Request& r = *request;
            CURL* easy = curl_easy_init();
            r.easy = easy;
            curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
            // curl reads 0 as no time limit, so the value is raised to at least 1 ms; 30.0 becomes
            // 30000.
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                             static_cast<long>(std::max(0.001, r.options.timeoutSeconds) * 1000.0));
            // Stops a response early when its announced length is too large; WriteBody covers
            // those that announce none.
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                             static_cast<curl_off_t>(r.options.maxBytes));
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r);
            curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r.errorBuffer);
            curl_easy_setopt(easy, CURLOPT_PRIVATE, &r);
            for (auto& [name, value] : r.options.headers)
                r.headers = curl_slist_append(r.headers, (name + ": " + value).c_str());
            if (r.post) {
                curl_easy_setopt(easy, CURLOPT_POST, 1L);
                // curl keeps this pointer, not a copy. The explicit size lets the body contain
                // zero bytes.
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.postBody.data());
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(r.postBody.size()));
                if (!r.contentType.empty())
                    r.headers = curl_slist_append(r.headers, ("Content-Type: " + r.contentType).c_str());
            }
            if (r.headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, r.headers);
            curl_multi_add_handle(multi, easy);
            active.push_back(std::move(request));
        }

        // Runs before curl_multi_perform, so a request cancelled in the round that picked it up
        // ends without being sent.
        for (auto it = active.begin(); it != active.end();) {
            if (cancelled.erase((*it)->id)) {
                WebResult result;
                result.kind = WebResultKind::Cancelled;
                result.error = "cancelled";
                it = complete(it, std::move(result));
            } else {
                ++it;
            }
        }
        // Ids of requests that finished before their cancel arrived are not kept around.
        if (active.empty()) cancelled.clear();

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Request* r = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
            auto it = std::find_if(active.begin(), active.end(), [&](auto& a) { return a.get() == r; });
            if (it == active.end()) continue;
            // Copied now because removing the handle in complete() invalidates msg.
            CURLcode code = msg->data.result;
            WebResult result;
            curl_easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &result.status);
            // Tested first: the abort from WriteBody arrives as a write error and would otherwise
            // count as a ConnectionError.
            if (r->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
                result.kind = WebResultKind::TooLarge;
                result.error = "response larger than " + std::to_string(r->options.maxBytes) + " bytes";
            } else if (code == CURLE_OPERATION_TIMEDOUT) {
                result.kind = WebResultKind::Timeout;
                result.error = r->errorBuffer[0] ? r->errorBuffer : curl_easy_strerror(code);
            } else if (code != CURLE_OK) {
                result.kind = WebResultKind::ConnectionError;
                result.error = r->errorBuffer[0] ? r->errorBuffer : curl_easy_strerror(code);
            } else {
                // Moved out before complete() overwrites r->result. A 404 keeps its body this way,
                // while failed transfers drop theirs.
                result.body = std::move(r->result.body);
                // Redirects have been followed by now: a 3xx left over (304, or one without a
                // Location) carries no content, so only 2xx counts as an answer.
                if (result.status < 200 || result.status >= 300) {
                    result.kind = WebResultKind::ProtocolError;
                    result.error = "HTTP " + std::to_string(result.status);
                } else {
                    result.kind = WebResultKind::Ok;
                }
            }
            complete(it, std::move(result));
        }
        // Sleeps until a socket is ready, a wakeup comes or 100 ms pass.
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }

    // On shutdown the handles are released here, but nothing is moved to finished_, so these
    // callbacks never run.
    for (auto& request : active) Finish(*request, {});
}

}  // namespace engine
