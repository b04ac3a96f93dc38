/*
 * Runs the Services hub end to end: options and a JSON override file go into Services::Begin,
 * Update is called with rising game time, and the tests look at callbacks, state and the
 * events.jsonl left in the data folder. The hub is one shared instance reached through
 * Services::Get, so a run finishes with Services::End before the next begins. Requests may
 * complete only as time advances, so their results are checked after it has been run forward.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "../support/LocalHttpServer.h"
#include "../support/TestDirs.h"
#include "standins/Services.h"

using namespace engine;

namespace {

// Here t is the game time played so far and carries over between RunFor calls. TearDown ends the
// hub even when a failed ASSERT leaves the test early, so the next test does not find it still
// running.
struct ServicesTest : testing::Test {
    std::string dir = FreshTestDir("services_hub");
    double t = 0;
    void TearDown() override { Services::End(); }

    // Returns null after reporting a failed start, so callers ASSERT on the result before they use
    // it.
    Services* Begin(const std::string& overrides) {
        ServicesOptions o;
        o.resourcesRoot = LOOPROOM_RESOURCES_DIR;
        o.dataDir = dir + "/data";
        o.overridesPath = WriteTextFile(dir + "/services.json", overrides);
        o.deterministic = true;
        std::string error;
        Services* s = Services::Begin(o, &error);
        EXPECT_TRUE(s) << error;
        return s;
    }
    void RunFor(double seconds) {
        // The 1e-9 absorbs rounding in the summed steps: RunFor(0.5) should take 30 steps of 1/60,
        // but a sum just under 0.5 would otherwise add a 31st.
        for (double end = t + seconds; t < end - 1e-9;) {
            t += 1.0 / 60;
            Services::Get()->Update(t);
        }
    }
};

TEST_F(ServicesTest, OverridesReachTheStandIns) {
    Services* s = Begin(R"({"servicesPlatform": "unavailable", "networks": {"videoAds": {"fill": false}}})");
    ASSERT_TRUE(s);
    EXPECT_EQ(Services::Get(), s);
    EXPECT_FALSE(s->VideoAds().Behaviour().fill);
    EXPECT_TRUE(s->Max().Behaviour().fill);
    EXPECT_EQ(s->Admob().Behaviour().notifyThread, NotifyThread::Main);
    std::optional<DependencyStatus> status;
    s->Platform().CheckAndFixDependenciesAsync([&](DependencyStatus d) { status = d; });
    RunFor(0.5);
    EXPECT_EQ(status, DependencyStatus::UnavailableOther);
}

// Fills in the options itself, because the fixture's Begin counts a failed start as a test
// failure.
TEST_F(ServicesTest, MalformedOverridesStopTheStart) {
    ServicesOptions o;
    o.resourcesRoot = LOOPROOM_RESOURCES_DIR;
    o.dataDir = dir + "/data";
    o.overridesPath = WriteTextFile(dir + "/bad.json", R"({"networks": {"max": {"revenue": "lots"}}})");
    std::string error;
    EXPECT_EQ(Services::Begin(o, &error), nullptr);
    EXPECT_NE(error.find("networks.max.revenue must be a number"), std::string::npos) << error;
    EXPECT_EQ(Services::Get(), nullptr);
}

TEST_F(ServicesTest, MessagingHandlersRunOffTheMainThreadAndContinuationsOnIt) {
    Services* s = Begin("{}");
    ASSERT_TRUE(s);
    const auto mainThread = std::this_thread::get_id();
    Messaging& m = s->GetMessaging();
    std::string token;
    bool tokenOffMain = false;
    std::vector<std::string> messages;
    // Runs off the main thread, so it only stores what it sees; the checks wait until RunFor is
    // over.
    m.AddTokenHandler([&](const std::string& tk) {
        token = tk;
        tokenOffMain = std::this_thread::get_id() != mainThread;
    });
    m.AddMessageHandler([&](const PushMessage& msg) { messages.push_back(msg.from + ":" + msg.notification->title); });
    std::vector<std::string> tasks;
    auto note = [&](const char* what) {
        return [&, what](const TaskResult& r) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            // If a failed result carried no error, at(0) would throw, so it could not go
            // unnoticed.
            tasks.push_back(std::string(what) + (r.IsCompleted() ? " ok" : " " + r.errors.at(0).code));
        };
    };
    m.SubscribeAsync("com.looproom.game", note("subscribe"));
    m.SubscribeAsync("bad topic!", note("subscribe"));
    m.SetTokenRegistrationOnInitEnabled(false);
    m.RequestPermissionAsync(note("permission"));
    PushMessage msg;
    msg.from = "server";
    msg.notification = PushNotification{"Hi", "New beats", std::nullopt};
    m.InjectMessage(msg);
    RunFor(1.0);
    EXPECT_EQ(token, m.RegistrationToken());
    // The flag starts false, so this also proves that the token handler ran.
    EXPECT_TRUE(tokenOffMain);
    EXPECT_EQ(messages, (std::vector<std::string>{"server:Hi"}));
    EXPECT_EQ(tasks, (std::vector<std::string>{"subscribe ok", "subscribe InvalidTopicName", "permission ok"}));
    EXPECT_EQ(m.Topics(), (std::vector<std::string>{"com.looproom.game"}));

    std::ifstream in(dir + "/data/events.jsonl");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) names.push_back(nlohmann::json::parse(line)["name"]);
    // Of the two subscribe calls only the valid one leaves a record, although both continuations
    // ran. The token comes last even though its handler was added first.
    EXPECT_EQ(names, (std::vector<std::string>{"subscribe", "permission", "message", "token"}));
}

TEST_F(ServicesTest, SocialSdkInitialisesLater) {
    Services* s = Begin("{}");
    ASSERT_TRUE(s);
    bool done = false;
    // Takes the value of IsInitialized inside the callback, so done becomes true only if the state
    // is set before the callback is called.
    s->Social().Init([&] { done = s->Social().IsInitialized(); }, {});
    s->Social().ActivateApp();  // too early: not counted
    EXPECT_FALSE(s->Social().IsInitialized());
    RunFor(0.5);
    EXPECT_TRUE(done);
    s->Social().ActivateApp();
    EXPECT_EQ(s->Social().Activations(), 1);
}

// A run is a function of its inputs: the same script of calls gives the same events.jsonl, byte
// for byte, although web answers and notifications come from other threads.
TEST(ServicesRepeatability, SameInputsSameRecords) {
    // One server answers both runs, since its URL is part of the overrides and the inputs have to
    // match.
    LocalHttpServer config{[](const HttpRequest&) {
        return HttpResponse{200, R"({"ad_timeout": "20"})", "application/json"};
    }};
    auto run = [&](const std::string& name) {
        std::string dir = FreshTestDir(name);
        ServicesOptions o;
        o.resourcesRoot = LOOPROOM_RESOURCES_DIR;
        o.dataDir = dir;
        o.overridesPath = WriteTextFile(dir + "/services.json",
                                        R"({"remoteConfigUrl": ")" + config.Url("/c.json") +
                                            R"(", "networks": {"max": {"failLoads": 2, "loadSeconds": 0.3}}})");
        o.deterministic = true;
        std::string error;
        Services* s = Services::Begin(o, &error);
        EXPECT_TRUE(s) << error;
        // ASSERT cannot be used in a lambda that returns a string; the empty result makes the
        // searches below fail instead.
        if (!s) return std::string();
        Analytics& analytics = s->GetAnalytics();
        const std::string unit = s->Config().adSettings.at("max").value("androidRewardedAdUnitID", "");
        AdNetworkListener l;
        l.loaded = [&](const AdInfo& ad) { analytics.LogEvent("loaded", "network", ad.networkName); };
        // Each failure asks for another load at once. With failLoads at 2, the run depends on
        // these retries to get an ad it can show.
        l.loadFailed = [&](const std::string&, const AdError&) {
            analytics.LogEvent("load_failed");
            s->Max().Load(unit);
        };
        l.rewarded = [&](const AdInfo&) { analytics.LogEvent("rewarded"); };
        s->Max().SetListener(l);
        s->Max().Start([&](const AdStartInfo&) { s->Max().Load(unit); });
        s->GetRemoteConfig().FetchAsync(0, [&](const TaskResult& r) {
            analytics.LogEvent("fetched", "ok", int64_t{r.IsCompleted()});
        });
        bool shown = false;
        // Plays 600 frames, 10 s of game time. Dividing the frame number gives both runs the same
        // times without a running sum; frame 500 falls at about 8.33 s.
        for (int frame = 1; frame <= 600; ++frame) {
            s->Update(frame / 60.0);
            if (!shown && s->Max().IsReady(unit)) {
                s->Max().Show(unit, "unlock");
                shown = true;
            }
            if (frame == 500) AdBreak::Watch();
        }
        // Comes before the read, so the file is complete, and before the return, because the
        // callbacks hold references to locals of this lambda.
        Services::End();
        std::ifstream in(dir + "/events.jsonl");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string first = run("repeat_a");
    // These two searches keep the comparison from passing on two empty files, or on runs in which
    // the ad or the fetch never finished.
    EXPECT_NE(first.find("\"rewarded\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"fetched\""), std::string::npos) << first;
    EXPECT_EQ(run("repeat_b"), first);
}

}  // namespace
