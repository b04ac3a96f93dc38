// A request as both back-ends of WebClient keep it (WebClientNative.cpp natively, WebClientBrowser.cpp
// in the browser), and the results they both make. Only those files and WebClient.cpp include it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/net/WebClient.h"

namespace engine {

struct WebClient::Request {
    WebRequestId id = 0;
    std::string url;
    bool post = false;
    std::string postBody;
    std::string contentType;
    WebOptions options;
    WebCallback done;
    WebResult result;
    // The back-end's, while the transfer runs; the back-end, which knows Transfer, deletes it.
    struct DeleteTransfer {
        void operator()(Transfer* t) const;
    };
    std::unique_ptr<Transfer, DeleteTransfer> transfer;
};

// An answer came (redirects followed): Ok for 2xx, else ProtocolError; the body is kept either way.
WebResult AnsweredResult(long status, std::vector<uint8_t> body);
WebResult FailedResult(WebResultKind kind, std::string error);
std::string TooLargeError(std::size_t maxBytes);

}  // namespace engine
