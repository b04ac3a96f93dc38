// Which network shows a rewarded video: the richer mediation network, fallbacks, the backup pair,
// and the reload of a stale losing video. The adapters are stand-ins that only record calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServicesWorld.h"

namespace {

using namespace TORVALE;

// Tests the decision which ad network shows a rewarded video, with fake adapters in place of the
// real ones. The fixture hangs the fakes under an AdsManager; a test fills the collection of
// loaded videos, sets who is ready, makes a request and calls Update by hand as the next frame.
// The fakes write their calls to the shared list behind this pointer, so both the network and the
// order of calls can be compared. The pointer is set in SetUp and cleared in TearDown.
std::vector<std::string>* g_calls = nullptr;  // "show:max", "load:ironSource" ...
// Calls made while no test has set the list are dropped.
void Record(const std::string& call) {
    if (g_calls) g_calls->push_back(call);
}

// Does no loading of its own and reports whatever readiness the test sets. It invokes the callback
// at once, so the number of rewards equals the number of shows.
struct FakeMax : MAXMediation {
    bool ready = false;
    void LoadAdsSettings() override {}
    void Initialize() override {}
    bool IsRewardedAdReady() override { return ready; }
    void ShowRewardedAd(Callback c) override {
        Record("show:max");
        c.Invoke();
    }
    void LoadRewardedAd() override { Record("load:max"); }
};
struct FakeIronSource : IronSourceMediation {
    bool ready = false;
    void LoadAdsSettings() override {}
    void Initialize() override {}
    bool IsRewardedAdReady() override { return ready; }
    void ShowRewardedAd(Callback c) override {
        Record("show:ironSource");
        c.Invoke();
    }
    void LoadRewardedAd() override { Record("load:ironSource"); }
};
// Has no recorder for loads, unlike the two fakes above; the cases expect reloads of max and
// ironSource alone.
struct FakeAdmob : AdmobMediation {
    bool ready = false;
    void LoadAdsSettings() override {}
    void Initialize() override {}
    bool IsRewardedAdReady() override { return ready; }
    void ShowRewardedAd(Callback c) override {
        Record("show:admob");
        c.Invoke();
    }
};
// Has no ready flag: a test steers it through the adapter's own fields isRewardedAdLoaded and
// videoAdsGameId.
struct FakeVideoAds : VideoAdsBackup {
    void LoadAdsSettings() override {}
    void Initialize() override {}
    void ShowRewardedAd(Callback c) override {
        Record("show:videoAds");
        c.Invoke();
    }
};

// One loaded video as a case describes it; the key is the name under which the collection stores
// the network.
struct Entry {
    const char* key;
    double revenue;
    float age;  // seconds since the load when the choice runs
};

struct ChoiceCase {
    const char* name;
    std::vector<Entry> entries;  // in order of first insertion
    bool maxReady, ironSourceReady, admobReady, videoAdsLoaded;
    bool videoAdsUsed;           // game id set
    BackupAdNetworkType backup;
    std::vector<std::string> expected;  // calls in order; empty: nothing shown
};

class AdsChoice : public ::testing::TestWithParam<ChoiceCase> {
protected:
    // Starts from an empty engine, fresh singletons and a clock at zero, then builds the manager
    // with its four adapters as children.
    void SetUp() override {
        svc_test::ClearEngine();
        svc_test::ResetSingletons();
        engine::Time::Reset();
        g_calls = &calls;
        auto& scene = engine::Scene::Current();
        // Objects are created dormant so that no component starts before the adapter links below
        // are set.
        engine::GameObject* root = scene.CreateDormant("AdsManager");
        auto child = [&](const char* name) {
            engine::GameObject* o = scene.CreateDormant(name);
            o->transform()->SetParent(root->transform(), false);
            return o;
        };
        max = child("MAX")->AddComponent<FakeMax>();
        ironSource = child("IronSource")->AddComponent<FakeIronSource>();
        admob = child("Admob")->AddComponent<FakeAdmob>();
        videoAds = child("VideoAds")->AddComponent<FakeVideoAds>();
        ads = root->AddComponent<AdsManager>();
        ads->max = max;
        ads->ironSource = ironSource;
        ads->admob = admob;
        ads->videoAds = videoAds;
        // Has to come last: from here on the manager is live and may use its adapters.
        scene.MakeLive(root, nullptr);
    }
    // The list is a member of the fixture, so the pointer is cleared before the scene goes; a call
    // made during the clean-up then writes nowhere.
    void TearDown() override {
        g_calls = nullptr;
        svc_test::ClearEngine();
    }

    std::vector<std::string> calls;
    // The scene owns these components; the pointers are valid until ClearEngine in TearDown.
    FakeMax* max = nullptr;
    FakeIronSource* ironSource = nullptr;
    FakeAdmob* admob = nullptr;
    FakeVideoAds* videoAds = nullptr;
    AdsManager* ads = nullptr;
};

// Sets up one case, makes a single request and compares the complete list of calls, so an extra
// reload fails the test just like a wrong network.
TEST_P(AdsChoice, ShowsTheExpectedNetwork) {
    const ChoiceCase& c = GetParam();
    // A clock at 100 leaves room to date loads back: an age of 31 becomes a load time of 69.
    engine::Time::time = 100;
    // Set is called in the order of the case, which matters when revenues are equal.
    for (const Entry& e : c.entries) ads->RewardedAdCollection.Set(e.key, e.revenue, 100 - e.age);
    max->ready = c.maxReady;
    ironSource->ready = c.ironSourceReady;
    admob->ready = c.admobReady;
    videoAds->isRewardedAdLoaded = c.videoAdsLoaded;
    videoAds->videoAdsGameId = c.videoAdsUsed ? "5550123" : "";
    ads->BackupAdNetwork = c.backup;

    int rewards = 0;
    ads->ShowRewardedAd([&rewards] { ++rewards; });
    EXPECT_TRUE(calls.empty()) << "the choice waits for the next frame";
    // Stands in for the next frame; the request has only been queued so far.
    ads->Update();
    EXPECT_EQ(calls, c.expected);
    // A show pays exactly once and a reload pays nothing, so the reward count is 1 even when two
    // calls are expected.
    EXPECT_EQ(rewards, c.expected.empty() ? 0 : 1);
}

using B = BackupAdNetworkType;
// The cases fix these rules. An empty collection goes straight to the backup, even with max ready.
// The higher revenue wins, and on a tie the later entry does. If the winner is not ready, the
// other mediation network shows, without a reload. After the winner shows, the loser is reloaded
// if its video is older than 30 s: an age of 31 reloads, exactly 30 does not. The backup setting
// picks which of admob and videoAds is tried first, and the other one follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdsChoice,
    ::testing::Values(
        ChoiceCase{"EmptyMapGoesToBackupAtOnce", {}, true, true, false, true, true, B::VideoAds, {"show:videoAds"}},
        ChoiceCase{"OnlyIronSourceEntryButMaxReady", {{"ironSource", 0.02, 1}}, true, false, false, false, true,
                   B::VideoAds, {"show:max"}},
        ChoiceCase{"EqualRevenueGoesToLaterEntry", {{"max", 0.02, 1}, {"ironSource", 0.02, 1}}, true, true, false,
                   false, true, B::VideoAds, {"show:ironSource"}},
        ChoiceCase{"RicherMaxShowsAndStaleIronSourceReloads", {{"max", 0.03, 1}, {"ironSource", 0.01, 31}}, true, true,
                   false, false, true, B::VideoAds, {"show:max", "load:ironSource"}},
        ChoiceCase{"LoserExactlyTimeOutOldIsKept", {{"max", 0.03, 1}, {"ironSource", 0.01, 30}}, true, true, false,
                   false, true, B::VideoAds, {"show:max"}},
        ChoiceCase{"BestNotReadyFallsBackWithoutReload", {{"max", 0.03, 1}, {"ironSource", 0.01, 31}}, false, true,
                   false, false, true, B::VideoAds, {"show:ironSource"}},
        ChoiceCase{"RicherIronSourceShowsAndStaleMaxReloads", {{"max", 0.01, 40}, {"ironSource", 0.03, 1}}, true, true,
                   false, false, true, B::VideoAds, {"show:ironSource", "load:max"}},
        ChoiceCase{"NeitherMediationReadyUsesBackup", {{"max", 0.03, 1}}, false, false, true, true, true, B::VideoAds,
                   {"show:videoAds"}},
        ChoiceCase{"BackupAdmobNotReadyFourthShows", {}, false, false, false, true, true, B::Admob, {"show:videoAds"}},
        ChoiceCase{"BackupAdmobFirst", {}, false, false, true, true, true, B::Admob, {"show:admob"}},
        ChoiceCase{"FourthNotUsedTriesThirdDirectly", {}, false, false, true, true, false, B::VideoAds, {"show:admob"}},
        ChoiceCase{"NothingReadyShowsNothing", {{"max", 0.03, 1}}, false, false, false, false, true, B::VideoAds, {}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// A plain TEST_F may use the parameterised fixture as long as it does not call GetParam. The
// collection is empty here, so both requests go to the backup pair.
TEST_F(AdsChoice, NothingReadyLogsAndASecondTapTriesAgain) {
    svc_test::LogCapture log;
    int rewards = 0;
    ads->ShowRewardedAd([&rewards] { ++rewards; });
    ads->Update();
    EXPECT_TRUE(log.Contains("Rewarded Ad is not ready"));
    // The first request found nothing and is not kept: the final count is 1, not 2, after the
    // second one succeeds.
    admob->ready = true;
    ads->ShowRewardedAd([&rewards] { ++rewards; });
    ads->Update();
    EXPECT_EQ(calls, std::vector<std::string>{"show:admob"});
    EXPECT_EQ(rewards, 1);
}

// Both requests wait in a queue, and a single Update serves them first come, first served; the
// fake max calls back at once, so the order is visible directly.
TEST_F(AdsChoice, TwoRequestsInOneFrameRunInRequestOrderNextFrame) {
    ads->RewardedAdCollection.Set("max", 0.03, 0);
    max->ready = true;
    std::vector<int> order;
    ads->ShowRewardedAd([&order] { order.push_back(1); });
    ads->ShowRewardedAd([&order] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    ads->Update();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(AdsChoice, BackupNetworkAcceptsOnlyZeroAndOne) {
    // Starts from 1 rather than 0, so that an invalid value falling back to 0 would be noticed.
    ads->SetBackupNetwork(1);
    EXPECT_EQ(ads->BackupAdNetwork, B::Admob);
    ads->SetBackupNetwork(2);
    ads->SetBackupNetwork(-1);
    EXPECT_EQ(ads->BackupAdNetwork, B::Admob);
    ads->SetBackupNetwork(0);
    EXPECT_EQ(ads->BackupAdNetwork, B::VideoAds);
}

// Replacing an entry updates its revenue and load time but keeps its place. The place counts,
// because the choice between equal revenues depends on the order of entries.
TEST(RewardedAdCollection, KeepsFirstInsertionOrderWhenReplaced) {
    RewardedAdCollection c;
    c.Set("ironSource", 0.01, 1);
    c.Set("max", 0.02, 2);
    c.Set("ironSource", 0.05, 9);
    std::vector<std::string> keys;
    for (auto& [k, e] : c) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"ironSource", "max"}));
    EXPECT_DOUBLE_EQ(c.Find("ironSource")->revenue, 0.05);
    EXPECT_FLOAT_EQ(c.Find("ironSource")->loadedAt, 9);
}

}  // namespace
