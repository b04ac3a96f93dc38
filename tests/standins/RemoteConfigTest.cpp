/*
 * Tests fetching configuration from a local HTTP server and the separate step that puts it in
 * force. Defaults are set first, a fetch brings new values in, and reads keep giving the old ones
 * until activation. The fixture drives web client, scheduler and main queue frame by frame, and
 * its helpers turn each callback into a return value. Failures, throttling and the cache are
 * judged by the reported status and by how many requests the server saw.
 */
#include <gtest/gtest.h>

#include <optional>

#include "../support/LocalHttpServer.h"
#include "platform/net/WebClient.h"
#include "standins/RemoteConfig.h"
#include "standins/ServiceScheduler.h"

using namespace engine;

namespace {

// Picks the answer by path alone. The good document mixes a number with texts and adds a key that
// has no default.
HttpResponse Config(const HttpRequest& req) {
    if (req.path == "/config.json")
        return {200, R"({"ad_timeout": "20", "backup_network": 1, "ad_inhouse": "", "zz_extra": "x"})", "application/json"};
    if (req.path == "/array.json") return {200, "[1,2]", "application/json"};
    if (req.path == "/broken.json") return {200, "{\"ad_timeout\": ", "application/json"};
    // The brackets balance, so the text is valid JSON and only its depth can make the fetch fail.
    if (req.path == "/deep.json")  // 200 KB, well under the size limit
        return {200, "{\"ad_inhouse\": " + std::string(100000, '[') + std::string(100000, ']') + "}", "application/json"};
    return {404, "", "text/plain"};
}

struct RemoteConfigTest : testing::Test {
    LocalHttpServer server{Config};
    ServiceScheduler scheduler;
    WebClient web;
    double t = 0;

    void SetUp() override { web.SetDeterministic(true); }

    void Frame() {
        t += 1.0 / 60;
        web.Poll();
        scheduler.Advance(t);
        scheduler.DrainMain();
    }
    // Fetches and returns how the task ended, after running frames until it does.
    TaskResult Fetch(RemoteConfig& rc, double cacheExpiry = 0) {
        std::optional<TaskResult> got;
        rc.FetchAsync(cacheExpiry, [&](const TaskResult& r) { got = r; });
        // Ten frames are the limit, so a fetch that never calls back fails the test instead of
        // hanging it.
        for (int i = 0; i < 10 && !got; ++i) Frame();
        EXPECT_TRUE(got) << "the fetch never ended";
        return got.value_or(TaskResult{TaskStatus::Cancelled, {}});
    }
    void SetDefaults(RemoteConfig& rc) {
        bool done = false;
        rc.SetDefaultsAsync({{"ad_inhouse", ""}, {"ad_timeout", "15"}, {"backup_network", "0"}},
                            [&](const TaskResult& r) { done = r.IsCompleted(); });
        // The callback must come within this one frame; it writes to a local variable that is gone
        // after the return.
        Frame();
        EXPECT_TRUE(done);
    }
    bool Activate(RemoteConfig& rc) {
        std::optional<bool> activated;
        rc.ActivateAsync([&](const TaskResult&, bool a) { activated = a; });
        Frame();
        // Checks that the callback came at all, not that it reported true; the reported value is
        // returned to the caller.
        EXPECT_TRUE(activated);
        return activated.value_or(false);
    }
};

TEST_F(RemoteConfigTest, FetchedValuesApplyOnlyOnceActivated) {
    RemoteConfig rc(scheduler, web, server.Url("/config.json"));
    SetDefaults(rc);
    EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::NoFetchYet);
    EXPECT_EQ(rc.GetValue("ad_timeout"), "15");

    EXPECT_TRUE(Fetch(rc).IsCompleted());
    ConfigInfo info = rc.Info();
    EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Success);
    EXPECT_GT(info.fetchTime, 0);
    EXPECT_EQ(rc.GetValue("ad_timeout"), "15") << "not active yet";

    EXPECT_TRUE(Activate(rc));
    EXPECT_EQ(rc.GetValue("ad_timeout"), "20");
    EXPECT_EQ(rc.GetValue("backup_network"), "1");  // numbers read as their text
    EXPECT_EQ(rc.GetValue("missing"), "");
    // The keys of defaults and fetched values are merged without repeats and come in alphabetical
    // order.
    EXPECT_EQ(rc.GetKeys(), (std::vector<std::string>{"ad_inhouse", "ad_timeout", "backup_network", "zz_extra"}));
    EXPECT_FALSE(Activate(rc)) << "nothing new to activate";
}

TEST_F(RemoteConfigTest, FailedFetchesFaultAndChangeNothing) {
    struct Case {
        const char* name;
        std::string url;
        bool offline;
    };
    // The last case has a good address, so being offline is its one reason to fail.
    const Case cases[] = {
        {"no address", "", false},
        {"404", server.Url("/missing.json"), false},
        {"refused", "http://127.0.0.1:" + std::to_string(LocalHttpServer::FreePort()) + "/c.json", false},
        {"not JSON", server.Url("/broken.json"), false},
        {"not an object", server.Url("/array.json"), false},
        {"nested 100 000 deep", server.Url("/deep.json"), false},
        {"offline", server.Url("/config.json"), true},
    };
    for (const Case& c : cases) {
        RemoteConfig rc(scheduler, web, c.url);
        // Set on each pass because the cases share one web client.
        web.SetOffline(c.offline);
        SetDefaults(rc);
        TaskResult r = Fetch(rc);
        EXPECT_TRUE(r.IsFaulted()) << c.name;
        EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Failure) << c.name;
        EXPECT_EQ(rc.Info().lastFetchFailureReason, FetchFailureReason::Error) << c.name;
        // A failed fetch leaves nothing waiting to be activated, so the defaults stay in force.
        EXPECT_FALSE(Activate(rc)) << c.name;
        EXPECT_EQ(rc.GetValue("ad_timeout"), "15") << c.name;
    }
}

TEST_F(RemoteConfigTest, TooFrequentFetchesAreThrottledUntilTheWindowEnds) {
    RemoteConfig rc(scheduler, web, server.Url("/config.json"), /*maxFetches=*/2, /*windowSeconds=*/100);
    SetDefaults(rc);
    // Taken just before the first fetch, since the window is counted from that fetch and not from
    // the refused one.
    const double first = t;
    EXPECT_TRUE(Fetch(rc).IsCompleted());
    EXPECT_TRUE(Fetch(rc).IsCompleted());
    TaskResult third = Fetch(rc);
    ASSERT_TRUE(third.IsFaulted());
    EXPECT_EQ(third.errors.at(0).code, "Throttled");
    ConfigInfo info = rc.Info();
    EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Throttled);
    EXPECT_NEAR(info.throttledEndTime, first + 100, 1e-9);
    // The throttled fetch ends without reaching the server, so the count stays at two until the
    // window is over.
    EXPECT_EQ(server.Requests().size(), 2u);

    while (t < first + 100) Frame();
    EXPECT_TRUE(Fetch(rc).IsCompleted());
    EXPECT_EQ(server.Requests().size(), 3u);
}

// An expiry of 3600 seconds accepts the values just fetched and completes without a request. An
// expiry of 0 accepts no stored values, so the last fetch makes the second request.
TEST_F(RemoteConfigTest, FreshValuesWithinTheCacheExpiryAreNotFetchedAgain) {
    RemoteConfig rc(scheduler, web, server.Url("/config.json"));
    EXPECT_TRUE(Fetch(rc).IsCompleted());
    EXPECT_TRUE(Fetch(rc, 3600).IsCompleted());
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(Fetch(rc, 0).IsCompleted());
    EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
