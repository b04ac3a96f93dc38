// The adapters on the simulated networks: load retries with back-off on the game clock, rewards
// that arrive on the network's thread and reach the game once, on the main thread.
#include <gtest/gtest.h>

#include <thread>

#include "ServicesWorld.h"
#include "services/TestMode.h"

namespace {

using namespace svc_test;
using nlohmann::json;

// Runs the ad adapters against simulated networks whose JSON settings decide whether loads fail,
// whether a video fills and what it earns. The usual path is to start a run, wait until a video
// has loaded, ask for it through the Bridge, then act as the player on the ad break and count
// rewards, load requests or reported records. Loads and notices arrive on later frames, so a test
// must step the clock before it checks their effect. A last fixture presses the buttons of the
// test mode panel and reads the log.
class Adapters : public ServicesWorld {};

// Every network is on except where the case says otherwise.
json Networks(json max, json ironSource = json::object()) {
    // Builds the settings tree from nested pairs, which the JSON library turns into objects. An
    // empty object sets nothing for that network, and networks not named here get no entry at all.
    return {{"networks", {{"max", std::move(max)}, {"ironSource", std::move(ironSource)}}}};
}

// Eight failed loads give eight gaps to measure, and the ninth load fills. The load counter is
// polled once a frame, and the game time is noted whenever it has moved.
TEST_F(Adapters, FailedLoadsRetryAfterDoublingDelaysCappedAt64Seconds) {
    // Loads answer on the next frame, so the gaps between loads are the delays plus a frame.
    StartRun(Networks({{"failLoads", 8}, {"loadSeconds", 0.0}}));
    engine::SimulatedAdNetwork& network = engine::Services::Get()->Max();
    std::vector<double> loadTimes;
    int seen = 0;
    auto* max = Ads()->max.Get();
    ASSERT_TRUE(RunUntil([&] {
        // Records one time per change of the counter. Two loads within one frame would leave too
        // few entries, and the size check below would catch it.
        if (network.LoadsRequested() != seen) {
            seen = network.LoadsRequested();
            loadTimes.push_back(engine::Time::time);
        }
        return seen == 9;
    }, 400));
    // Doubles from 2 up to 64, then stays there. The delays add up to 254 s, well inside the 400 s
    // limit of the wait.
    const std::vector<double> expected = {2, 4, 8, 16, 32, 64, 64, 64};
    // Nine loads have eight gaps. This has to be an ASSERT, since the loop reads loadTimes[i + 1].
    ASSERT_EQ(loadTimes.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(loadTimes[i + 1] - loadTimes[i], expected[i] + kStep, 1.5 * kStep) << "retry " << i + 1;
    // The ninth load fills: the counter starts again, and the video reaches the choice.
    RunFor(0.1);
    // A counter left at 8 would make the next failure begin with a long delay instead of 2 s.
    EXPECT_EQ(max->retryRewardedAttempt, 0);
    EXPECT_TRUE(max->IsRewardedAdReady());
    EXPECT_TRUE(Ads()->RewardedAdCollection.ContainsKey("max"));
}

// Two failures, then a fill on the third load. The first delay is measured; the second is just
// waited out.
TEST_F(Adapters, SecondNetworkRetriesWithTheSameBackOff) {
    StartRun(Networks({{"fill", false}}, {{"failLoads", 2}, {"loadSeconds", 0.0}}));
    engine::SimulatedAdNetwork& network = engine::Services::Get()->IronSource();
    ASSERT_TRUE(RunUntil([&] { return network.LoadsRequested() == 1; }));
    // The base for the gap: the frame on which the first load request was seen.
    const double first = engine::Time::time;
    ASSERT_TRUE(RunUntil([&] { return network.LoadsRequested() == 2; }));
    EXPECT_NEAR(engine::Time::time - first, 2 + kStep, 1.5 * kStep);
    ASSERT_TRUE(RunUntil([&] { return network.LoadsRequested() == 3; }));
    RunFor(0.1);
    EXPECT_TRUE(Ads()->ironSource->IsRewardedAdReady());
    EXPECT_EQ(Ads()->ironSource->retryRewardedAttempt, 0);
}

// The network is told to send its notices from a worker thread; the test compares thread ids to
// see where the reward callback really runs.
TEST_F(Adapters, RewardFromTheNetworkThreadRunsOnceOnTheMainThread) {
    StartRun(Networks({{"notifyThread", "worker"}}));
    // Waits for an entry from both networks, so that the choice between them is a real one.
    ASSERT_TRUE(RunUntil([] { return Ads()->RewardedAdCollection.Count() == 2; }));
    // Guards the test itself: if the setting had not been applied, the thread check below would
    // pass without proving anything.
    ASSERT_EQ(engine::Services::Get()->Max().Behaviour().notifyThread, engine::NotifyThread::Worker);

    const std::thread::id mainThread = std::this_thread::get_id();
    int rewards = 0;
    std::thread::id rewardThread;
    // The callback writes plain variables without a lock, which fits because it is expected on the
    // same thread as the test.
    Bridge::Instance()->ShowRewardedAd([&] {
        ++rewards;
        rewardThread = std::this_thread::get_id();
    });
    ASSERT_TRUE(RunUntil([] { return engine::AdBreak::Active(); }));
    EXPECT_EQ(engine::AdBreak::State().networkName, "AppLovin MAX") << "the richer network shows";
    // The notice starts on another thread, so the main loop gets 0.2 s of frames to pick it up and
    // run the callback.
    engine::AdBreak::Watch();
    RunFor(0.2);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(rewardThread, mainThread);

    // The same notice again for that show earns nothing more.
    Ads()->max->OnRewardedAdReceivedReward();
    EXPECT_EQ(rewards, 1);
}

// Neither mediation network fills, which leaves the backup video. It is shown twice: skipped
// first, then watched to the end and closed.
TEST_F(Adapters, SkippedVideoEarnsNothingAndTheNetworkReloads) {
    StartRun(Networks({{"fill", false}}, {{"fill", false}}));
    ASSERT_TRUE(RunUntil([] { return Ads()->videoAds->isRewardedAdLoaded; }));
    engine::SimulatedAdNetwork& network = engine::Services::Get()->VideoAds();
    // Later counts are compared with this value, because loads made during start-up are already
    // included in it.
    const int loads = network.LoadsRequested();
    int rewards = 0;
    Bridge::Instance()->ShowRewardedAd([&] { ++rewards; });
    ASSERT_TRUE(RunUntil([] { return engine::AdBreak::Active(); }));
    engine::AdBreak::Skip();
    RunFor(0.2);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(network.LoadsRequested(), loads + 1);

    // The skip used up the first video, so the second request has to wait for the reload.
    ASSERT_TRUE(RunUntil([] { return Ads()->videoAds->isRewardedAdLoaded; }));
    Bridge::Instance()->ShowRewardedAd([&] { ++rewards; });
    ASSERT_TRUE(RunUntil([] { return engine::AdBreak::Active(); }));
    RunFor(5.2);  // watched to the end: the close control appears
    ASSERT_TRUE(engine::AdBreak::State().canClose);
    engine::AdBreak::Close();
    RunFor(0.2);
    EXPECT_EQ(rewards, 1);
    // One reload after each of the two shows, whether or not the show earned a reward.
    EXPECT_EQ(network.LoadsRequested(), loads + 2);
}

// Makes the show itself fail although a video is loaded, then repairs the network and asks again.
TEST_F(Adapters, BackupShowFailureReloadsSoALaterRequestShowsAVideo) {
    StartRun(Networks({{"fill", false}}, {{"fill", false}}));
    ASSERT_TRUE(RunUntil([] { return Ads()->videoAds->isRewardedAdLoaded; }));
    engine::SimulatedAdNetwork& network = engine::Services::Get()->VideoAds();
    // Works on a copy of the current behaviour, so that one switch changes and the other settings
    // stay as they were.
    engine::AdNetworkBehaviour failing = network.Behaviour();
    failing.showFails = true;
    network.SetBehaviour(failing);
    const int loads = network.LoadsRequested();
    int rewards = 0;
    Bridge::Instance()->ShowRewardedAd([&] { ++rewards; });
    // No ad break opens when the show fails, so there is nothing to wait for; a fixed 0.2 s gives
    // the failure and the reload time to happen.
    RunFor(0.2);
    EXPECT_FALSE(engine::AdBreak::Active());
    EXPECT_EQ(network.LoadsRequested(), loads + 1) << "the used-up placement is loaded again";

    failing.showFails = false;
    network.SetBehaviour(failing);
    ASSERT_TRUE(RunUntil([] { return Ads()->videoAds->isRewardedAdLoaded; }));
    Bridge::Instance()->ShowRewardedAd([&] { ++rewards; });
    ASSERT_TRUE(RunUntil([] { return engine::AdBreak::Active(); }));
    engine::AdBreak::Watch();
    RunFor(0.2);
    // Two requests but one reward: the callback of the failed show is not paid out later along
    // with the second.
    EXPECT_EQ(rewards, 1);
}

// The request must not leave its callback stored in the adapter, where a later reward notice could
// find it.
TEST_F(Adapters, IronSourceWithoutAppKeyDropsTheCompletion) {
    StartRun();
    auto* ironSource = Ads()->ironSource.Get();
    ironSource->appKey = "";
    EXPECT_FALSE(ironSource->IsRewardedAdReady());
    ironSource->ShowRewardedAd([] {});
    EXPECT_FALSE(static_cast<bool>(ironSource->OnRewardEarned));
}

// The ad is neither watched nor closed before the records are read, so the impression has to be
// reported when the video opens, not when it ends.
TEST_F(Adapters, AdImpressionIsReportedToAnalyticsAndAttribution) {
    StartRun();
    ASSERT_TRUE(RunUntil([] { return Ads()->RewardedAdCollection.Count() == 2; }));
    Bridge::Instance()->ShowRewardedAd([] {});
    ASSERT_TRUE(RunUntil([] { return engine::AdBreak::Active(); }));
    RunFor(0.2);
    auto analytics = Records("analytics");
    ASSERT_FALSE(analytics.empty());
    const auto& impression = analytics.back();
    EXPECT_EQ(impression["name"], "ad_impression");
    // Compares order as well as names. The expected list is not alphabetical, so the records must
    // keep their keys in the order they were written.
    std::vector<std::string> params;
    for (auto it = impression["params"].begin(); it != impression["params"].end(); ++it) params.push_back(it.key());
    EXPECT_EQ(params, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "currency",
                                                "value"}));
    EXPECT_EQ(impression["params"]["ad_platform"], "AppLovin");
    EXPECT_EQ(impression["params"]["ad_source"], "LoopAds Exchange");
    EXPECT_DOUBLE_EQ(impression["params"]["value"].get<double>(), 0.021);

    auto attribution = Records("attribution");
    ASSERT_GE(attribution.size(), 2u);
    // Counts from the end because earlier records may come first: the revenue record is followed
    // directly by the event, which makes them the last two.
    EXPECT_EQ(attribution[attribution.size() - 2]["name"], "ad_revenue");
    EXPECT_EQ(attribution[attribution.size() - 2]["params"]["source"], "applovin_max_sdk");
    EXPECT_EQ(attribution.back()["name"], "event");
    EXPECT_EQ(attribution.back()["params"]["token"], Ads()->adImpressionKeyAdjust);
}

TEST_F(Adapters, AdmobRevenueIsMicrosInItsCurrency) {
    // Only the third network fills, at 1.5 EUR an ad.
    StartRun({{"networks",
               {{"max", {{"fill", false}}},
                {"ironSource", {{"fill", false}}},
                {"videoAds", {{"fill", false}}},
                {"admob", {{"revenue", 1.5}, {"currency", "EUR"}}}}}});
    ASSERT_TRUE(RunUntil([] { return Ads()->admob->IsRewardedAdReady(); }));
    Bridge::Instance()->ShowRewardedAd([] {});
    ASSERT_TRUE(RunUntil([] { return engine::AdBreak::Active(); }));
    RunFor(0.2);
    auto attribution = Records("attribution");
    ASSERT_GE(attribution.size(), 2u);
    // Refers into attribution, so that local copy has to stay alive while revenue is used.
    const auto& revenue = attribution[attribution.size() - 2]["params"];
    EXPECT_EQ(revenue["source"], "admob_sdk");
    EXPECT_DOUBLE_EQ(revenue["revenue"].get<double>(), 1.5);
    EXPECT_EQ(revenue["currency"], "EUR");
    EXPECT_EQ(attribution.back()["params"]["currency"], "EUR");
}

}  // namespace

namespace {

using namespace svc_test;

class TestModePanel : public ServicesWorld {};

TEST_F(TestModePanel, OpensEachNetworksDebugTool) {
    // The services are instantiated by the test below, which leaves a moment between creation and
    // the first frame in which testMode can be set.
    StartRun(nlohmann::json::object(), false);
    engine::InstantiateResult r = engine::Templates::Instantiate("Services/Services");
    ASSERT_NE(r.root, nullptr);
    // Test mode is an editor switch: set it before the start step, as the layout would.
    Ads()->testMode = true;
    RunFor(1);
    auto* panel = engine::Scene::Current().Find("Services/AdsManager/TestMode");
    ASSERT_NE(panel, nullptr);
    auto* testMode = panel->GetComponent<TORVALE::TestMode>();
    ASSERT_TRUE(testMode->container->activeSelf());
    // Capturing starts after the start-up second, so the lines found below come from the button
    // presses.
    LogCapture log;
    testMode->btnShowMAXMediationDebugger->Press();
    testMode->btnShowIronSourceTestSuite->Press();
    testMode->btnShowAdmobAdInspector->Press();
    RunFor(0.1);
    EXPECT_TRUE(log.Contains("max: mediation debugger opened"));
    EXPECT_TRUE(log.Contains("ironSource: test suite opened"));
    EXPECT_TRUE(log.Contains("Ad Inspector opened successfully."));
    testMode->OnClose();
    // The panel's object is gone after a frame. It is looked up by path again because the old
    // panel pointer must not be used once the object is destroyed.
    Step();
    EXPECT_EQ(engine::Scene::Current().Find("Services/AdsManager/TestMode"), nullptr);
}

}  // namespace
