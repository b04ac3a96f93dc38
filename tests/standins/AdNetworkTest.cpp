/*
 * Runs a simulated ad network on simulated time and compares what it reports with exact text logs.
 * A test picks a behaviour, starts the network, loads an ad unit, shows it and acts on the ad
 * break as a viewer would, while frames advance the scheduler, the break and the main queue.
 * Listener callbacks arrive on a worker or on the main thread and become stamped lines. The ad
 * break is reached through static functions, so networks and tests share it, and one left open has
 * to be ended before the next test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <thread>

#include "standins/AdBreak.h"
#include "standins/ServiceScheduler.h"
#include "standins/SimulatedAdNetwork.h"

using namespace engine;

namespace {

constexpr const char* kUnit = "unit-rw-1";

// Drives one network frame by frame as the host does, and writes every notification down with
// the frame time and whether it came on the main thread.
struct AdNetworkTest : testing::Test {
    // Declared before the network, which is built on it, so that it is destroyed after the
    // network.
    ServiceScheduler scheduler;
    std::unique_ptr<SimulatedAdNetwork> network;
    // Guards events, because callbacks append from a worker thread as well as from the main one.
    std::mutex mutex;
    std::vector<std::string> events;
    std::thread::id mainThread = std::this_thread::get_id();
    double t = 0;
    int frame = 0;

    // Some tests end with an ad still on screen. Aborting here, while the network still exists,
    // keeps that break out of the next test.
    void TearDown() override { AdBreak::Abort(); }

    void Make(AdNetworkBehaviour b) {
        network = std::make_unique<SimulatedAdNetwork>("max", scheduler, b);
        AdNetworkListener l;
        l.loaded = [this](const AdInfo& ad) {
            Note("loaded " + ad.networkName + " " + (ad.revenue ? Num(*ad.revenue) : "none"));
        };
        l.loadFailed = [this](const std::string&, const AdError& e) { Note("loadFailed " + e.message); };
        l.displayed = [this](const AdInfo& ad) { Note("displayed " + ad.placement); };
        l.displayFailed = [this](const AdInfo&, const AdError& e) { Note("displayFailed " + e.message); };
        l.rewarded = [this](const AdInfo&) { Note("rewarded"); };
        l.hidden = [this](const AdInfo&, bool watched) { Note(watched ? "hidden watched" : "hidden skipped"); };
        l.revenuePaid = [this](const ImpressionData& d) {
            Note("paid " + d.networkName + " " + d.adUnit + " " + d.placement + " " + Num(d.revenue) + " " +
                 std::to_string(d.valueMicros));
        };
        network->SetListener(l);
    }

    static std::string Num(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }

    // Builds lines such as "1.717 worker rewarded". The time is that of the current frame, so
    // exact stamps need the callbacks due in a frame to finish before the next frame changes t.
    void Note(const std::string& what) {
        std::lock_guard lock(mutex);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", t);
        events.push_back(std::string(buf) + (std::this_thread::get_id() == mainThread ? " main " : " worker ") + what);
    }

    void Frame() {
        // Dividing a frame count avoids the rounding error that adding 1/60 again and again would
        // pile up: frame 103 gives 1.71667, noted as 1.717.
        t = ++frame / 60.0;
        scheduler.Advance(t);
        AdBreak::Tick(t);
        // Drained last, so main-thread work queued by the two calls above still runs in this frame
        // and gets its stamp.
        scheduler.DrainMain();
    }
    void RunFor(double seconds) {
        // The small tolerance in the loop stops rounding from adding a frame: 0.6 seconds from
        // zero is 36 frames.
        double end = t + seconds;
        while (t < end - 1e-9) Frame();
    }
    void StartAndLoad() {
        network->Start([this](const AdStartInfo& info) { Note(info.ok ? "started" : "start failed"); });
        // Starting takes 0.5 seconds in these tests, so 0.6 leaves the network ready before the
        // load is requested.
        RunFor(0.6);
        network->Load(kUnit);
    }
};

TEST_F(AdNetworkTest, LoadsFailAsConfiguredThenFill) {
    AdNetworkBehaviour b;
    b.adSource = "LoopNet";
    b.failLoads = 2;
    b.loadSeconds = 1.0;
    Make(b);
    network->Load(kUnit);  // before start: fails like a real SDK
    RunFor(1.1);
    StartAndLoad();
    RunFor(1.1);
    EXPECT_FALSE(network->IsReady(kUnit));
    network->Load(kUnit);
    RunFor(1.1);
    network->Load(kUnit);
    RunFor(1.1);
    EXPECT_TRUE(network->IsReady(kUnit));
    EXPECT_FALSE(network->IsReady("other-unit"));
    EXPECT_EQ(events, (std::vector<std::string>{
                          "1.000 worker loadFailed SDK not initialized",
                          "1.600 worker started",
                          "2.700 worker loadFailed No fill",
                          "3.800 worker loadFailed No fill",
                          "4.900 worker loaded LoopNet 0.02",
                      }));
}

TEST_F(AdNetworkTest, NoFillFailsEveryLoadAndMissingRevenueIsReportedAsNone) {
    AdNetworkBehaviour b;
    b.fill = false;
    Make(b);
    StartAndLoad();
    RunFor(1.1);
    b.fill = true;
    b.revenue.reset();
    // New settings reach a network that is already running and govern its next load.
    network->SetBehaviour(b);
    network->Load(kUnit);
    RunFor(1.1);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1], "1.600 worker loadFailed No fill");
    EXPECT_EQ(events[2], "2.700 worker loaded Simulated none");
}

TEST_F(AdNetworkTest, WatchedToTheEndRewardsThenCloses) {
    AdNetworkBehaviour b;
    b.videoSeconds = 2.0;
    b.displayName = "MAX";
    b.revenue = 0.015;
    b.adSource = "LoopNet";
    Make(b);
    std::vector<std::string> hooks;
    // The hooks refer to the local vector, so they must be cleared before this test returns.
    AdBreak::SetHooks([&] { hooks.push_back("open"); }, [&] { hooks.push_back("close"); });
    StartAndLoad();
    RunFor(1.1);
    events.clear();

    network->Show(kUnit, "unlock_beat");
    EXPECT_FALSE(network->IsReady(kUnit));  // used up
    AdBreakState s = AdBreak::State();
    EXPECT_TRUE(s.active);
    EXPECT_EQ(s.networkName, "MAX");
    EXPECT_TRUE(s.canSkip);
    EXPECT_FALSE(s.canClose);
    // The countdown starts with the call to Show at 1.7, not with the displayed notification one
    // frame later.
    EXPECT_DOUBLE_EQ(s.secondsRemaining, 2.0);
    AdBreak::Close();  // not closable while the video runs
    EXPECT_TRUE(AdBreak::Active());

    RunFor(1.0);
    EXPECT_NEAR(AdBreak::State().secondsRemaining, 1.0, 1e-9);
    RunFor(1.0);
    s = AdBreak::State();
    EXPECT_TRUE(s.canClose);
    EXPECT_FALSE(s.canSkip);
    RunFor(0.5);
    AdBreak::Close();
    EXPECT_FALSE(AdBreak::Active());
    RunFor(0.1);
    // Each notification comes one frame after its cause: the video ends at 3.7 and the reward is
    // noted at 3.717, the close at 4.2 gives hidden at 4.217. The paid line names the ad source,
    // not the display name, and 0.015 times a million is 15000 micros.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "1.717 worker displayed unlock_beat",
                          "1.717 worker paid LoopNet unit-rw-1 unlock_beat 0.015 15000",
                          "3.717 worker rewarded",
                          "4.217 worker hidden watched",
                      }));
    EXPECT_EQ(hooks, (std::vector<std::string>{"open", "close"}));
    // TearDown still calls Abort after the vector is gone. The expectations above do not end the
    // test when they fail, so this line is reached either way.
    AdBreak::SetHooks({}, {});
}

// A skipped video closes without a reward, and a watched one gives the reward before the hidden
// notification. The second half loads again because showing an ad uses it up.
TEST_F(AdNetworkTest, SkipAndWatchFromTheScript) {
    Make({});
    StartAndLoad();
    RunFor(1.1);
    events.clear();
    network->Show(kUnit);
    RunFor(0.5);
    AdBreak::Skip();
    RunFor(0.1);
    EXPECT_EQ(events.back(), "2.217 worker hidden skipped");
    for (auto& e : events) EXPECT_EQ(e.find("rewarded"), std::string::npos);

    network->Load(kUnit);
    RunFor(1.1);
    events.clear();
    network->Show(kUnit);
    RunFor(0.5);
    AdBreak::Watch();  // finishes the video at once
    RunFor(0.1);
    // Stops the test when there are fewer than two lines, since size() - 2 is unsigned and would
    // wrap to a huge index.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "3.917 worker rewarded");
    EXPECT_EQ(events.back(), "3.917 worker hidden watched");
}

// A failed display still uses up the loaded ad, so the second Show fails for a different reason.
// Both failures arrive in the frame after the calls.
TEST_F(AdNetworkTest, DisplayFailures) {
    AdNetworkBehaviour b;
    b.showFails = true;
    Make(b);
    StartAndLoad();
    RunFor(1.1);
    network->Show(kUnit);
    EXPECT_FALSE(AdBreak::Active());
    EXPECT_FALSE(network->IsReady(kUnit));
    network->Show(kUnit);  // nothing loaded any more
    RunFor(0.05);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2], "1.717 worker displayFailed Ad failed to display");
    EXPECT_EQ(events[3], "1.717 worker displayFailed Ad not ready");
}

TEST_F(AdNetworkTest, OneAdOnScreenAtATime) {
    Make({});
    SimulatedAdNetwork other("admob", scheduler, {});
    bool otherFailed = false;
    AdNetworkListener l;
    l.displayFailed = [&](const AdInfo&, const AdError&) { otherFailed = true; };
    other.SetListener(l);
    // Both networks run on one scheduler, so the wait inside StartAndLoad covers this start too.
    other.Start({});
    StartAndLoad();
    other.Load(kUnit);
    RunFor(1.1);
    network->Show(kUnit);
    // The break is already taken by the first network, so this call ends in displayFailed and
    // leaves the running ad alone.
    other.Show(kUnit);
    RunFor(0.05);
    EXPECT_TRUE(otherFailed);
    EXPECT_EQ(AdBreak::State().networkName, "Ad network");
}

TEST_F(AdNetworkTest, MainThreadNetworksNotifyThroughTheMainQueue) {
    AdNetworkBehaviour b;
    b.notifyThread = NotifyThread::Main;
    Make(b);
    StartAndLoad();
    RunFor(1.1);
    network->Show(kUnit);
    AdBreak::Watch();
    RunFor(0.1);
    // The six are started, loaded, displayed, paid, rewarded and hidden.
    ASSERT_EQ(events.size(), 6u);
    for (auto& e : events) EXPECT_NE(e.find(" main "), std::string::npos) << e;
}

TEST_F(AdNetworkTest, DebugToolsReportOpened) {
    Make({});
    std::vector<std::string> results;
    network->OpenDebugTool("mediation debugger", [&](const std::string& e) { results.push_back("a:" + e); });
    StartAndLoad();
    network->OpenDebugTool("mediation debugger", [&](const std::string& e) { results.push_back("b:" + e); });
    RunFor(0.1);
    // An empty text reports that the tool opened; otherwise the text is the error, as for the call
    // made before the start.
    EXPECT_EQ(results, (std::vector<std::string>{"a:SDK not initialized", "b:"}));
    network->SetMetaData("is_test_suite", "enable");
    EXPECT_EQ(network->MetaData("is_test_suite"), "enable");
}

// Same inputs, same notifications on the same frames, however the threads are scheduled.
TEST(AdNetworkRepeatability, SameScenarioSameLog) {
    // Builds a new scheduler, network and log on each call, so nothing but the shared ad break
    // could carry over between runs.
    auto run = [] {
        ServiceScheduler scheduler;
        AdNetworkBehaviour b;
        b.failLoads = 1;
        b.loadSeconds = 0.37;
        SimulatedAdNetwork net("ironSource", scheduler, b);
        std::vector<std::string> log;
        std::mutex m;
        int frame = 0;
        AdNetworkListener l;
        // Stamps the frame number, so a callback that slipped to another frame would make the two
        // logs differ.
        auto note = [&](const std::string& s) {
            std::lock_guard lock(m);
            log.push_back(std::to_string(frame) + " " + s);
        };
        l.loaded = [&](const AdInfo&) { note("loaded"); };
        l.loadFailed = [&](const std::string&, const AdError&) {
            note("failed");
            net.Load(kUnit);  // SDK call from the notifying thread, as adapters do
        };
        l.rewarded = [&](const AdInfo&) { note("rewarded"); };
        l.hidden = [&](const AdInfo&, bool) { note("hidden"); };
        net.SetListener(l);
        net.Start([&](const AdStartInfo&) { net.Load(kUnit); });
        bool shown = false;
        for (frame = 1; frame <= 600; ++frame) {
            double t = frame / 60.0;
            scheduler.Advance(t);
            AdBreak::Tick(t);
            scheduler.DrainMain();
            if (!shown && net.IsReady(kUnit)) {
                net.Show(kUnit);
                shown = true;
            }
        }
        // Leaves no ad on screen for the second run. No frame follows, so hidden is not logged and
        // three entries remain: failed, loaded and rewarded.
        AdBreak::Close();
        return log;
    };
    auto first = run();
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(run(), first);
}

}  // namespace
