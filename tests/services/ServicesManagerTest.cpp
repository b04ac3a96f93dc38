// Start-up of the outside services: the analytics queue around the platform check, remote
// configuration from a local server and what it changes, messaging, days of play.
#include <gtest/gtest.h>

#include "../support/LocalHttpServer.h"
#include "ServicesWorld.h"

namespace {

using namespace svc_test;
using nlohmann::json;

class ServicesStart : public ServicesWorld {};

TEST_F(ServicesStart, EventsSentBeforeTheCheckGoOutInOrderInTheFirstFrameAfterIt) {
    StartRun();
    Step();
    Bridge::Instance()->SendEventLoadLevel(2);
    Bridge::Instance()->SendEventToFirebase("Room_Buy_Sofa");
    Bridge::Instance()->SendEventShowHint(11);
    auto* manager = Manager();
    // While the check is pending nothing may be recorded. The loop ends as soon as the flag is set
    // and no further step follows, so the queue must have been emptied in that same frame.
    while (!manager->isFirebaseInitialized) {
        ASSERT_TRUE(AnalyticsNames().empty());
        // Bounds the loop: a check that never finishes fails after two seconds instead of hanging
        // the test.
        ASSERT_LT(engine::Time::unscaledTime, 2.0);
        Step();
    }
    EXPECT_EQ(AnalyticsNames(), (std::vector<std::string>{"LevelLoaded_02", "Room_Buy_Sofa", "Hint_11"}));
    EXPECT_EQ(manager->LogEventFirebaseQueue.Count(), 0u);
}

TEST_F(ServicesStart, FailedCheckKeepsEventsQueuedAndStartsNothingElse) {
    // The server would answer 45, so a timeout still at 30 at the end shows that its value was not
    // applied.
    LocalHttpServer server([](const HttpRequest&) { return HttpResponse{200, R"({"ad_timeout":"45"})"}; });
    LogCapture log;
    StartRun({{"servicesPlatform", "unavailable"}, {"remoteConfigUrl", server.Url("/config.json")}});
    Bridge::Instance()->SendEventLoadLevel(1);
    RunFor(5);
    EXPECT_TRUE(log.Contains("Could not resolve all Firebase dependencies"));
    EXPECT_FALSE(Manager()->isFirebaseInitialized);
    // The event is neither sent nor thrown away: it stays in the queue, because only a successful
    // check empties it.
    EXPECT_EQ(Manager()->LogEventFirebaseQueue.Count(), 1u);
    EXPECT_TRUE(AnalyticsNames().empty());
    EXPECT_TRUE(server.Requests().empty()) << "remote configuration never fetches";
    EXPECT_TRUE(engine::Services::Get()->GetMessaging().Topics().empty()) << "messaging never subscribes";
    EXPECT_FLOAT_EQ(Ads()->adTimeOut, 30);
}

TEST_F(ServicesStart, FetchedValuesAreApplied) {
    // Nothing is expected to listen on port 1, so the video cannot arrive. The test needs only the
    // parsed list, which does not wait for downloads.
    const std::string inhouse = "3-http://127.0.0.1:1/v3.mp4-https://example.com/g3-Drum Party";
    LocalHttpServer server([&](const HttpRequest& r) {
        if (r.path == "/config.json")
            return HttpResponse{200, json{{"ad_timeout", "45"}, {"backup_network", "1"}, {"ad_inhouse", inhouse}}.dump()};
        return HttpResponse{404, ""};
    });
    LogCapture log;
    StartRun({{"remoteConfigUrl", server.Url("/config.json")}});
    ASSERT_TRUE(RunUntil([] { return !Cross()->listCrossAdsInfo.empty(); }, 5));
    EXPECT_FLOAT_EQ(Ads()->adTimeOut, 45);
    EXPECT_EQ(Ads()->BackupAdNetwork, TORVALE::BackupAdNetworkType::Admob);
    ASSERT_EQ(Cross()->listCrossAdsInfo.size(), 1u);
    EXPECT_EQ(Cross()->listCrossAdsInfo[0].gameName, "Drum Party");
    EXPECT_TRUE(log.Contains("Fetch completed successfully!"));
    EXPECT_TRUE(log.Contains("key: ad_timeout - 45"));
    EXPECT_EQ(engine::Services::Get()->GetMessaging().Topics(), std::vector<std::string>{"com.looproom.game"});
}

TEST_F(ServicesStart, ServerWithoutKeysGivesTheDefaults) {
    LocalHttpServer server([](const HttpRequest&) { return HttpResponse{200, "{}"}; });
    StartRun({{"remoteConfigUrl", server.Url("/config.json")}});
    // 15 is the default for a missing key and differs from the 30 the ad manager starts with, so
    // reaching it shows that the fetched configuration was applied.
    ASSERT_TRUE(RunUntil([] { return Ads()->adTimeOut == 15; }, 5));
    EXPECT_EQ(Ads()->BackupAdNetwork, TORVALE::BackupAdNetworkType::VideoAds);
    // Nothing signals that a promotion was left out, so the test gives it a second in which it
    // could wrongly appear.
    RunFor(1);
    EXPECT_TRUE(Cross()->listCrossAdsInfo.empty()) << "an empty ad_inhouse sets up no promotion";
}

// One way for a fetch to fail, with the log line that marks the moment the failure was noticed.
struct FailedFetch {
    const char* name;
    int status;          // what the server answers; 0: nothing listens
    int maxFetches;      // 0: every fetch is throttled
    const char* logged;
};

class FailedFetches : public ServicesWorld, public ::testing::WithParamInterface<FailedFetch> {};

TEST_P(FailedFetches, LeaveTheAdManagerOnItsOwnValues) {
    const FailedFetch& c = GetParam();
    // Even the error answer carries a timeout of 45, so using the body of a failed response would
    // show up in the ad manager.
    LocalHttpServer server([&](const HttpRequest&) { return HttpResponse{c.status, R"({"ad_timeout":"45"})"}; });
    // Status 0 points the client at a free port where nothing listens, so the connection itself
    // fails; the local server is then not used.
    const std::string url = c.status ? server.Url("/config.json")
                                     : "http://127.0.0.1:" + std::to_string(LocalHttpServer::FreePort()) + "/c.json";
    LogCapture log;
    StartRun({{"remoteConfigUrl", url}, {"remoteConfigThrottle", {{"maxFetches", c.maxFetches}, {"windowSeconds", 3600}}}});
    ASSERT_TRUE(RunUntil([&] { return log.Contains(c.logged); }, 5));
    // Running on after the logged failure would expose a value that is applied late. The timeout
    // must stay 30, not become 15: defaults for missing keys belong to a successful fetch only.
    RunFor(1);
    EXPECT_FLOAT_EQ(Ads()->adTimeOut, 30);
    EXPECT_EQ(Ads()->BackupAdNetwork, TORVALE::BackupAdNetworkType::VideoAds);
    EXPECT_FALSE(log.Contains("Remote data loaded and ready"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedFetches,
                         ::testing::Values(FailedFetch{"ServerError", 500, 5, "Fetch failed for unknown reason"},
                                           FailedFetch{"NoServer", 0, 5, "Fetch failed for unknown reason"},
                                           FailedFetch{"Throttled", 200, 0, "Fetch throttled until 2026-01-01T"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServicesStart, ValueThatIsNotAWholeNumberEndsThePass) {
    // Keys apply in sorted order: ad_inhouse, ad_timeout, backup_network.
    LocalHttpServer server([](const HttpRequest&) {
        return HttpResponse{200, R"({"ad_timeout":"15.5","backup_network":"1"})"};
    });
    LogCapture log;
    StartRun({{"remoteConfigUrl", server.Url("/config.json")}});
    // The value 15.5 is neither cut to 15 nor replaced by a default. The pass stops there, so the
    // timeout stays 30, and backup_network, which sorts after it, is not applied although its
    // value is valid.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("is not a whole number"); }, 5));
    EXPECT_FLOAT_EQ(Ads()->adTimeOut, 30);
    EXPECT_EQ(Ads()->BackupAdNetwork, TORVALE::BackupAdNetworkType::VideoAds);
}

TEST_F(ServicesStart, BackupNetworkOtherThanZeroOrOneChangesNothing) {
    LocalHttpServer server([](const HttpRequest&) { return HttpResponse{200, R"({"backup_network":"2"})"}; });
    StartRun({{"remoteConfigUrl", server.Url("/config.json")}});
    // The answer has no ad_timeout, so the default of 15 is the sign that the pass ran. Without
    // that wait the next check could succeed before anything was fetched.
    ASSERT_TRUE(RunUntil([] { return Ads()->adTimeOut == 15; }, 5));
    EXPECT_EQ(Ads()->BackupAdNetwork, TORVALE::BackupAdNetworkType::VideoAds);
}

TEST_F(ServicesStart, LevelCompletionCountsCalendarDaysOfPlay) {
    StartRun();
    RunFor(1);
    Manager()->TrackLevelCompletion(3);
    Step();
    // Moves the wall clock by 172800 seconds, two calendar days, without running any frames. The
    // second completion therefore reports D2.
    clockOffsetSeconds = 2 * 86400;
    Manager()->TrackLevelCompletion(4);
    Step();
    auto analytics = Records("analytics");
    ASSERT_EQ(analytics.size(), 2u);
    EXPECT_EQ(analytics[0]["name"], "completed_level_3");
    EXPECT_EQ(analytics[0]["params"]["day_of_play_level_3"], "D0");
    EXPECT_EQ(analytics[1]["params"]["day_of_play_level_4"], "D2");
    // The second completion must not overwrite the first date, or each later day would count as
    // D0.
    EXPECT_EQ(engine::Prefs::Get().GetString("first_play_date"), "2026-01-01");
}

TEST_F(ServicesStart, PushTokenReachesAttributionAndHandlersGoWithTheManager) {
    StartRun();
    RunFor(2);
    // Registration at start-up is switched off: a later token still reaches attribution.
    Manager()->OnTokenReceived("", "tok-1");
    Step();
    // Other attribution records may be present, so the test searches for the token instead of
    // expecting a fixed place or count.
    bool sawToken = false;
    for (auto& r : Records("attribution"))
        if (r["name"] == "push_token" && r["params"]["token"] == "tok-1") sawToken = true;
    EXPECT_TRUE(sawToken);

    LogCapture log;
    engine::PushMessage message;
    message.from = "server";
    // The three values are title, body and Android channel; the log lines below check the last
    // two.
    message.notification = engine::PushNotification{"Hi", "New beats", std::string("news")};
    message.data = {{"level", "3"}};
    engine::Services::Get()->GetMessaging().InjectMessage(message);
    Step();
    EXPECT_TRUE(log.Contains("body: New beats"));
    EXPECT_TRUE(log.Contains("android channel_id: news"));
    EXPECT_TRUE(log.Contains(" level: 3"));

    // The manager's handler must be removed along with it, or the next message would call into a
    // destroyed object. One capture spans both messages, so a count of 1 means that only the first
    // was handled.
    engine::GameObject::Destroy(Manager()->gameObject());
    Step();
    engine::Services::Get()->GetMessaging().InjectMessage(message);
    Step();
    EXPECT_EQ(log.Count("Received a new message"), 1);
}

}  // namespace
