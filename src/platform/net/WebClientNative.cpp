// WebClient natively: libcurl's multi interface on a worker thread of the client's own.
#include <curl/curl.h>

#include <algorithm>

#include "platform/net/WebRequest.h"

namespace engine {

// Owns the curl side of one running request. The options set in Run() give curl pointers to
// errorBuffer and the header list, so this object must outlive the easy handle's use of them.
struct WebClient::Transfer {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The easy handle is detached from multi before it is destroyed, and the list is freed last
    // because the handle refers to it. This needs the multi handle to be alive still.
    ~Transfer() {
        if (easy) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
        if (headers) curl_slist_free_all(headers);
    }
};

// Placed after Transfer's definition so that delete runs its destructor, which releases the curl
// handles.
void WebClient::Request::DeleteTransfer::operator()(Transfer* t) const { delete t; }

namespace {

std::once_flag g_curlInit;

}  // namespace

// Receives one piece of the body on the worker thread. Returning fewer bytes than were offered
// tells curl to stop.
size_t WebClient::WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<WebClient::Request*>(user);
    size_t bytes = size * count;
    auto& body = request->result.body;
    if (body.size() + bytes > request->options.maxBytes) {
        // Remembers why the transfer stops, since the resulting curl code does not tell the size
        // cap from other write errors. With maxBytes 10 and 8 bytes held, a piece of 3 sets it and
        // a piece of 2 does not.
        request->transfer->tooLarge = true;
        return 0;  // makes curl abort the transfer with CURLE_WRITE_ERROR
    }
    body.insert(body.end(), data, data + bytes);
    return bytes;
}

WebClient::WebClient() {
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Created before the worker, which copies the pointer at the start of Run().
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { Run(); });
}

// Flag, wakeup, join, cleanup, in that order: the worker has to see the flag and let go of its
// transfers before the multi handle disappears.
WebClient::~WebClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    worker_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// curl allows this call from any thread, even while the worker sleeps in curl_multi_poll, so
// mutex_ is not needed.
void WebClient::WakeWorker() { curl_multi_wakeup(static_cast<CURLM*>(multi_)); }

void WebClient::Poll() {
    std::vector<std::unique_ptr<Request>> ready;
    {
        std::unique_lock lock(mutex_);
        // Ids below this were issued before the call. Anything issued during the wait below gets
        // this id or a higher one and stays for a later Poll().
        WebRequestId issuedBefore = nextId_;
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
        // Lowered before the callbacks run, so Pending() called from one of them no longer counts
        // this batch.
        undelivered_ -= ready.size();
    }
    std::sort(ready.begin(), ready.end(), [](auto& a, auto& b) { return a->id < b->id; });
    for (auto& request : ready) {
        // The lock is released by now, so a callback can use the client without blocking on
        // mutex_.
        if (request->done) request->done(request->result);
    }
}

void WebClient::Run() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    // Touched by this thread alone, so it needs no lock.
    std::vector<std::unique_ptr<Request>> active;
    std::set<WebRequestId> cancelled;

    // Ends the transfer on the worker before the request becomes visible to Poll(). Leaving
    // inFlight_ and entering finished_ happen under one lock, and the notify then wakes a
    // deterministic Poll().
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
            // Requests still in incoming_ at this point are never started.
            if (stopping_) break;
            picked.swap(incoming_);
            cancels.swap(cancelRequests_);
        }
        for (auto id : cancels) cancelled.insert(id);

        for (auto& request : picked) {
            Request& r = *request;
            // Created only on pick-up, so the curl state exists just for requests the worker has
            // taken.
            r.transfer.reset(new Transfer());
            Transfer& t = *r.transfer;
            t.multi = multi;
            CURL* easy = t.easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            // A redirected POST is not followed: curl would send 301/302/303 on as a GET, and its
            // answer would pass for the POST's. The 3xx comes back as a protocol error instead.
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, r.post ? 0L : 1L);
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
            // At least 1 ms, because 0 would switch curl's time-out off; 2.5 seconds become 2500.
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                             static_cast<long>(std::max(0.001, r.options.timeoutSeconds) * 1000.0));
            // Acts on the announced length, before the body arrives; WriteBody enforces the same
            // cap on the bytes received.
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                             static_cast<curl_off_t>(r.options.maxBytes));
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r);
            curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
            curl_easy_setopt(easy, CURLOPT_PRIVATE, &r);
            for (auto& [name, value] : r.options.headers)
                t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
            if (r.post) {
                curl_easy_setopt(easy, CURLOPT_POST, 1L);
                // Points into the request, whose address does not change when its unique_ptr moves
                // to active.
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.postBody.data());
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(r.postBody.size()));
                if (!r.contentType.empty())
                    t.headers = curl_slist_append(t.headers, ("Content-Type: " + r.contentType).c_str());
            }
            // Attached once the list is complete, after the content type has been appended.
            if (t.headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
            curl_multi_add_handle(multi, easy);
            active.push_back(std::move(request));
        }

        // A request picked up and cancelled in the same round ends here, before curl has performed
        // any work on it.
        for (auto it = active.begin(); it != active.end();) {
            if (cancelled.erase((*it)->id)) {
                it = complete(it, FailedResult(WebResultKind::Cancelled, "cancelled"));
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
            // Finds the owning entry by address, which complete() needs as an iterator.
            auto it = std::find_if(active.begin(), active.end(), [&](auto& a) { return a.get() == r; });
            if (it == active.end()) continue;
            // Read before complete(), as msg is no longer valid once its handle is removed.
            CURLcode code = msg->data.result;
            const Transfer& t = *r->transfer;
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            // A copy in a string of its own, so it does not depend on errorBuffer, which belongs
            // to the Transfer. curl's detailed text is preferred to the generic one.
            const std::string reason = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
            WebResult result;
            // The size cap is tested before the other codes, because an abort by WriteBody would
            // otherwise fall through to ConnectionError.
            if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) result = FailedResult(WebResultKind::TooLarge, TooLargeError(r->options.maxBytes));
            else if (code == CURLE_OPERATION_TIMEDOUT) result = FailedResult(WebResultKind::Timeout, reason);
            else if (code != CURLE_OK) result = FailedResult(WebResultKind::ConnectionError, reason);
            else result = AnsweredResult(status, std::move(r->result.body));
            // Set for failures too, so a body that was too large after a 200 still reports 200; it
            // is 0 if no answer came.
            result.status = status;
            complete(it, std::move(result));
        }
        // The 100 ms limit bounds the sleep; socket activity or WakeWorker() ends it sooner.
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }

    // Ends the transfers that are still running while the multi handle exists. They are not
    // published, so their callbacks do not run.
    for (auto& request : active) Finish(*request, {});
}

}  // namespace engine
