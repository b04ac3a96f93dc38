/*
 * Drives WebClient against a local HTTP server and checks the kind, status, body and order of the
 * results it reports. Route picks the server's answer by path, and Fetch wraps the usual sequence:
 * issue a GET, Poll, then read what the callback stored. Callbacks run from Poll, and in the
 * deterministic mode set by the fixture a single Poll delivers the requests issued before it, even
 * slow ones. The server also records the requests it received, which lets tests show that nothing
 * was sent.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "../support/LocalHttpServer.h"
#include "platform/net/WebClient.h"

using engine::WebClient;
using engine::WebOptions;
using engine::WebResult;
using engine::WebResultKind;

namespace {

// Server and test build the same body on their own from a size and a seed. The output of mt19937
// is fixed by the C++ standard, so both sides agree.
std::string Bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

// A server whose answers are picked by path.
HttpResponse Route(const HttpRequest& req) {
    if (req.path == "/big.bin") return {200, Bytes(300 * 1024, 7)};
    if (req.path == "/big-unsized.bin") {
        HttpResponse r{200, Bytes(300 * 1024, 8)};
        // Without an announced length the client can't refuse the body up front and has to notice
        // the cap while receiving.
        r.sendLength = false;
        return r;
    }
    if (req.path == "/slow") return {200, "late", "text/plain", 600};
    if (req.path == "/echo") return {200, req.method + " " + req.body, "text/plain"};
    if (req.path == "/hello") return {200, "hello", "text/plain"};
    if (req.path == "/not-modified") return {304, "", "text/plain"};
    if (req.path == "/moved-nowhere") return {302, "<html>moved</html>", "text/html"};
    // /hop2 leads through /hop1 and /hop0 to /hello, so /hopN takes N + 1 redirects.
    if (req.path.rfind("/hop", 0) == 0) {
        // /hopN redirects to /hop(N-1); /hop0 to /hello.
        const int n = std::stoi(req.path.substr(4));
        HttpResponse r{302, "", "text/plain"};
        r.headers = {{"Location", n == 0 ? "/hello" : "/hop" + std::to_string(n - 1)}};
        return r;
    }
    if (req.path == "/cut") {
        HttpResponse r{200, Bytes(10000, 9)};
        // The connection ends after 4000 of the 10000 announced bytes.
        r.cutAfter = 4000;
        return r;
    }
    return {404, "not here", "text/plain"};
}

// Members are destroyed in reverse order, so the client goes before the server it talks to. Keep
// the server declared first.
struct WebClientTest : testing::Test {
    LocalHttpServer server{Route};
    WebClient web;
    void SetUp() override { web.SetDeterministic(true); }

    // Issues one GET and delivers it with the next Poll.
    WebResult Fetch(const std::string& url, const WebOptions& options = {}) {
        // Stays empty if Poll does not run the callback. The test then fails here, and the caller
        // gets a default result instead of reading an empty optional.
        std::optional<WebResult> got;
        web.Get(url, [&](const WebResult& r) { got = r; }, options);
        web.Poll();
        EXPECT_TRUE(got.has_value()) << url;
        return got.value_or(WebResult{});
    }
};

TEST_F(WebClientTest, GetOfAFileArrivesWhole) {
    WebResult r = Fetch(server.Url("/big.bin"));
    EXPECT_EQ(r.kind, WebResultKind::Ok);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Text(), Bytes(300 * 1024, 7));
    EXPECT_TRUE(r.error.empty());
}

TEST_F(WebClientTest, EachFailureComesBackAsItsOwnKind) {
    struct Case {
        const char* name;
        std::string url;
        WebOptions options;
        WebResultKind kind;
        long status;
    };
    WebOptions quick;
    // Shorter than the delay of /slow, so the timeout comes before the answer.
    quick.timeoutSeconds = 0.2;
    WebOptions capped;
    capped.maxBytes = 100 * 1024;
    const std::string refused = "http://127.0.0.1:" + std::to_string(LocalHttpServer::FreePort()) + "/x";
    const Case cases[] = {
        {"404", server.Url("/missing"), {}, WebResultKind::ProtocolError, 404},
        {"refused", refused, {}, WebResultKind::ConnectionError, 0},
        {"timeout", server.Url("/slow"), quick, WebResultKind::Timeout, 0},
        {"cap with length", server.Url("/big.bin"), capped, WebResultKind::TooLarge, 0},
        {"cap without length", server.Url("/big-unsized.bin"), capped, WebResultKind::TooLarge, 200},
        {"file address", "file:///etc/hostname", {}, WebResultKind::ConnectionError, 0},
        {"ftp address", "ftp://127.0.0.1/x", {}, WebResultKind::ConnectionError, 0},
        {"no scheme", "127.0.0.1/hello", {}, WebResultKind::ConnectionError, 0},
        {"304", server.Url("/not-modified"), {}, WebResultKind::ProtocolError, 304},
        {"redirect without a Location", server.Url("/moved-nowhere"), {}, WebResultKind::ProtocolError, 302},
        {"too many redirects", server.Url("/hop" + std::to_string(WebClient::kMaxRedirects)), {},
         WebResultKind::ConnectionError, 302},
        {"body cut short of its length", server.Url("/cut"), {}, WebResultKind::ConnectionError, 200},
    };
    for (const Case& c : cases) {
        WebResult r = Fetch(c.url, c.options);
        EXPECT_EQ(r.kind, c.kind) << c.name << ": " << r.error;
        // The status is not compared for TooLarge, as the cap can strike before or during the
        // body.
        if (c.kind != WebResultKind::TooLarge) {
            EXPECT_EQ(r.status, c.status) << c.name;
        }
        EXPECT_FALSE(r.error.empty()) << c.name;
        // Only a ProtocolError may keep the body, since the server did answer in full. Other
        // failures must not hand over partial data.
        if (c.kind != WebResultKind::ProtocolError) {
            EXPECT_TRUE(r.body.empty()) << c.name;
        }
    }
    EXPECT_EQ(Fetch(server.Url("/missing")).Text(), "not here");
}

TEST_F(WebClientTest, RedirectsAreFollowedUpToTheBound) {
    // This path takes exactly kMaxRedirects redirects and still succeeds. The table above starts
    // one hop further back and fails.
    WebResult r = Fetch(server.Url("/hop" + std::to_string(WebClient::kMaxRedirects - 1)));
    EXPECT_EQ(r.kind, WebResultKind::Ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Text(), "hello");
}

TEST_F(WebClientTest, OnlyHttpAddressesReachTheNetwork) {
    Fetch("file:///etc/hostname");
    // The address points at the real server's port, so a client that tried to connect could leave
    // a trace in its request list.
    Fetch("gopher://127.0.0.1:" + std::to_string(server.Port()) + "/hello");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WebClientTest, PostSendsBodyAndContentType) {
    std::optional<WebResult> got;
    web.Post(server.Url("/echo"), "[1,2]", "application/json", [&](const WebResult& r) { got = r; });
    web.Poll();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Text(), "POST [1,2]");
}

TEST_F(WebClientTest, ResultsArriveOnTheFrameAfterTheRequestInRequestOrder) {
    std::vector<std::string> order;
    // The slow request goes first, so delivery in order of completion would put "hello" ahead of
    // it and fail.
    web.Get(server.Url("/slow"), [&](const WebResult& r) { order.push_back("slow " + r.Text()); });
    web.Get(server.Url("/hello"), [&](const WebResult& r) {
        order.push_back("hello");
        // Issued during delivery: belongs to the next frame.
        web.Get(server.Url("/hello"), [&](const WebResult&) { order.push_back("again"); });
    });
    web.Poll();
    EXPECT_EQ(order, (std::vector<std::string>{"slow late", "hello"}));
    // The request made inside the callback was left out of the first Poll, so it needs this second
    // one.
    web.Poll();
    EXPECT_EQ(order.back(), "again");
    EXPECT_EQ(web.Pending(), 0u);
}

TEST_F(WebClientTest, CancelledRequestReportsCancelled) {
    std::optional<WebResult> got;
    auto id = web.Get(server.Url("/slow"), [&](const WebResult& r) { got = r; });
    // Cancelling does not drop the callback; it still runs once polled, with its own kind.
    web.Cancel(id);
    web.Poll();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->kind, WebResultKind::Cancelled);
}

TEST_F(WebClientTest, OfflineFailsWithoutFetching) {
    web.SetOffline(true);
    EXPECT_EQ(Fetch(server.Url("/hello")).kind, WebResultKind::ConnectionError);
    // Checked before going online again, because the next Fetch does reach the server.
    EXPECT_TRUE(server.Requests().empty());
    web.SetOffline(false);
    EXPECT_EQ(Fetch(server.Url("/hello")).kind, WebResultKind::Ok);
}

TEST(WebClientShutdown, PendingRequestIsAbandonedQuickly) {
    LocalHttpServer server{Route};
    bool called = false;
    {
        // The inner scope destroys the client with its request unfinished and no Poll made, while
        // the server and the flag still exist. The callback must not run, not even from the
        // destructor.
        WebClient web;
        web.Get(server.Url("/slow"), [&](const WebResult&) { called = true; });
    }
    EXPECT_FALSE(called);
}

}  // namespace
