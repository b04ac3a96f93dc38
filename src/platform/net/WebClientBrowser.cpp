// WebClient in the browser: the page's fetch() instead of libcurl. Requests may be issued on any
// thread but start on the main thread in Poll() (fetch lives there); the page's script reads the
// body as it streams, so the size cap ends a transfer as soon as it is passed, and an
// AbortController ends one that runs past its time-out.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/device/System.h"
#include "platform/net/WebRequest.h"

namespace engine {

// Nothing but the token is kept on this side. A request whose transfer is set has been started,
// which is how Poll() tells running requests from waiting ones.
struct WebClient::Transfer {
    int token = 0;  // the page's handle on the running fetch
};

// Defined here because Transfer is a complete type only in the back-end's own file, and delete
// needs the complete type.
void WebClient::Request::DeleteTransfer::operator()(Transfer* t) const { delete t; }

namespace {

// Running fetches by token, main thread only: the page calls back into lr_web_fetch_done.
std::map<int, std::function<void(int kind, int status, const uint8_t* body, int length, const char* error)>>&
Callbacks() {
    // Allocated once and never freed, so the map still exists if a client is destroyed during
    // static teardown.
    static auto* m = new std::map<int, std::function<void(int, int, const uint8_t*, int, const char*)>>();
    return *m;
}
// Shared by all clients, so two clients never hold the same token. It needs no lock because only
// Poll() on the main thread advances it.
int g_nextToken = 1;

// kind: 0 ok (any status), 1 connection error, 3 time-out, 4 too large, 5 cancelled.
EM_JS(void, lr_web_fetch_start,
      (int token, const char* url, int post, const char* body, int bodyLength, const char* headersJson,
       double timeoutMs, double maxBytes),
      {
          const controller = new AbortController();
          const state = {controller : controller, why : 0};
          (Module.lrFetches = Module.lrFetches || {})[token] = state;
          const init = {method : post ? 'POST' : 'GET', headers : JSON.parse(UTF8ToString(headersJson)),
                        signal : controller.signal, redirect : post ? 'error' : 'follow', cache : 'no-store'};
          if (post) init.body = HEAPU8.slice(body, body + bodyLength);
          const timer = setTimeout(function() { state.why = 3; controller.abort(); }, timeoutMs);
          const finish = function(kind, status, bytes, error) {
              // The timer goes first, and then the handle, so neither a late time-out nor a late
              // cancel can act on a fetch that has ended.
              clearTimeout(timer);
              delete Module.lrFetches[token];
              const n = bytes ? bytes.length : 0;
              // An empty body is passed as a null pointer with length 0. The copy follows _malloc
              // because growing the heap can replace the HEAPU8 view.
              const ptr = n ? _malloc(n) : 0;
              if (n) HEAPU8.set(bytes, ptr);
              const err = stringToNewUTF8(error || '');
              _lr_web_fetch_done(token, kind, status, ptr, n, err);
              // Both buffers are freed as soon as the call returns, so the C++ side has to copy
              // what it wants to keep.
              if (ptr) _free(ptr);
              _free(err);
          };
          fetch(UTF8ToString(url), init)
              .then(async function(response) {
                  const chunks = [];
                  let total = 0;
                  // A response may have no body stream at all; total then stays 0 and an empty
                  // array is delivered.
                  if (response.body) {
                      const reader = response.body.getReader();
                      for (;;) {
                          const part = await reader.read();
                          if (part.done) break;
                          total += part.value.length;
                          // Checked before the chunk is kept. With maxBytes 100 and chunks of 60
                          // and 50, total reaches 110 and the fetch ends as kind 4, while exactly
                          // 100 bytes would pass.
                          if (total > maxBytes) {
                              state.why = 4;
                              controller.abort();
                              throw new Error('too large');
                          }
                          chunks.push(part.value);
                      }
                  }
                  // Joins the chunks into one block, since the callback takes a single pointer and
                  // length.
                  const bytes = new Uint8Array(total);
                  let at = 0;
                  for (const c of chunks) { bytes.set(c, at); at += c.length; }
                  // A 404 also ends as kind 0: the page reports only that an answer came, and the
                  // status travels along for AnsweredResult.
                  finish(0, response.status, bytes, '');
              })
              .catch(function(e) { finish(state.why || 1, 0, null, String(e && e.message || e)); });
      });

EM_JS(void, lr_web_fetch_abort, (int token), {
    const state = Module.lrFetches && Module.lrFetches[token];
    if (state) {
        // Set before the abort, because the rejected promise reads why to choose its kind; left at
        // 0 it would be reported as a connection error. A token that has already finished has no
        // state, and the call does nothing.
        state.why = 5;
        state.controller.abort();
    }
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void lr_web_fetch_done(int token, int kind, int status, const uint8_t* body,
                                                        int length, const char* error) {
    auto it = Callbacks().find(token);
    if (it == Callbacks().end()) return;  // its client went away
    // The entry is moved out and erased before the call, so a token is answered at most once.
    auto done = std::move(it->second);
    Callbacks().erase(it);
    if (kind == 1) system::NoteNoAnswer();
    done(kind, status, body, length, error);
}

WebClient::WebClient() = default;

// The callback is erased before the abort. The aborted fetch still reports back later, finds no
// entry for its token and so never reaches the destroyed client.
WebClient::~WebClient() {
    std::lock_guard lock(mutex_);
    for (auto& r : incoming_)
        if (r->transfer) {
            Callbacks().erase(r->transfer->token);
            lr_web_fetch_abort(r->transfer->token);
        }
}

// Fetches start in Poll, on the main thread.
void WebClient::WakeWorker() {}

// Works in three steps under the lock: apply cancels, start waiting requests, collect finished
// ones. The user callbacks run after the lock is released.
void WebClient::Poll() {
    std::vector<std::unique_ptr<Request>> ready;
    {
        std::lock_guard lock(mutex_);
        // Cancels: a request not started yet ends at once; a running one is aborted and ends in
        // its fetch callback.
        for (WebRequestId id : cancelRequests_) {
            auto it = std::find_if(incoming_.begin(), incoming_.end(), [&](auto& r) { return r->id == id; });
            // The request has already finished or the id is unknown, so the cancel is dropped.
            if (it == incoming_.end()) continue;
            if ((*it)->transfer) {
                // The rejection is delivered asynchronously, so the fetch callback cannot run
                // inside this call and try to lock mutex_ a second time.
                lr_web_fetch_abort((*it)->transfer->token);
            } else {
                Finish(**it, FailedResult(WebResultKind::Cancelled, "cancelled"));
                inFlight_.erase(id);
                finished_.push_back(std::move(*it));
                // The moved-from slot is null and must go at once, as the next search reads the id
                // through every pointer in incoming_.
                incoming_.erase(it);
            }
        }
        cancelRequests_.clear();
        for (auto& r : incoming_) {
            // Started requests stay in incoming_ until their fetch ends, so they are met again on
            // every frame and must not be started twice.
            if (r->transfer) continue;
            r->transfer.reset(new Transfer());
            const int token = r->transfer->token = g_nextToken++;
            Request* raw = r.get();
            // The raw pointer stays valid because incoming_ owns the request until this callback
            // moves it out, and the destructor removes the callback before the request goes.
            Callbacks()[token] = [this, raw](int kind, int status, const uint8_t* body, int length, const char* error) {
                std::lock_guard lock(mutex_);
                WebResult result;
                switch (kind) {
                    // Copies the bytes out of the page's temporary buffer.
                    case 0: result = AnsweredResult(status, std::vector<uint8_t>(body, body + length)); break;
                    case 3:
                        result = FailedResult(WebResultKind::Timeout,
                                              "no complete answer within " + std::to_string(raw->options.timeoutSeconds) + " s");
                        break;
                    case 4: result = FailedResult(WebResultKind::TooLarge, TooLargeError(raw->options.maxBytes)); break;
                    case 5: result = FailedResult(WebResultKind::Cancelled, "cancelled"); break;
                    default: result = FailedResult(WebResultKind::ConnectionError, error && *error ? error : "no answer"); break;
                }
                result.status = status;
                Finish(*raw, std::move(result));
                auto it = std::find_if(incoming_.begin(), incoming_.end(), [&](auto& q) { return q.get() == raw; });
                if (it == incoming_.end()) return;
                inFlight_.erase(raw->id);
                finished_.push_back(std::move(*it));
                incoming_.erase(it);
            };
            nlohmann::json headers = nlohmann::json::object();
            // Assigning by name keeps the last value of a repeated header; contentType, applied
            // afterwards, replaces a header spelled exactly "Content-Type".
            for (const auto& [name, value] : r->options.headers) headers[name] = value;
            if (r->post && !r->contentType.empty()) headers["Content-Type"] = r->contentType;
            const std::string headersJson = headers.dump();
            // Seconds become milliseconds, so 30.0 is passed as 30000. The cap travels as a
            // double, which is exact for whole numbers up to 2^53.
            lr_web_fetch_start(token, r->url.c_str(), r->post ? 1 : 0, r->postBody.data(),
                               static_cast<int>(r->postBody.size()), headersJson.c_str(),
                               r->options.timeoutSeconds * 1000.0, static_cast<double>(r->options.maxBytes));
        }
        ready.swap(finished_);
        undelivered_ -= ready.size();
    }
    // Fetches end in whatever order the network gives: if 3 ends before 2, the callbacks still run
    // as 2, 3.
    std::sort(ready.begin(), ready.end(), [](auto& a, auto& b) { return a->id < b->id; });
    for (auto& request : ready)
        if (request->done) request->done(request->result);
}

// No thread is started in this back-end, so there is no loop to run.
void WebClient::Run() {}

}  // namespace engine
