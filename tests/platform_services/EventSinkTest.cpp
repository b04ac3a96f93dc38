/*
 * Drives the event sink with a real data folder and a local HTTP server, and checks both places an
 * event goes: a line in `events.jsonl` and a queue that is sent to the collector in batches.
 * `Analytics` and `Attribution` turn game calls into records on the sink. Time is moved by hand,
 * either directly on the clock or through `GameRun::Frames`, so sending and retrying go on only
 * while a test runs frames. The delivery tests vary what the collector side or the stored queue
 * does and then count what waits and what arrived.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "../support/LocalHttpServer.h"
#include "TestDirs.h"
#include "platform/net/WebClient.h"
#include "platform/services/Analytics.h"
#include "platform/services/Attribution.h"
#include "platform/services/EventSink.h"
#include "platform/services/ServiceScheduler.h"

using namespace engine;

namespace {

// A missing file gives an empty list, so a log that was never written fails the comparison and not
// the read.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A collector that takes batches only while `up` is set and counts every id it accepted.
struct Collector {
    // Atomic, and the containers sit behind a mutex, because the test changes and reads them while
    // the server's handler may be running.
    std::atomic<bool> up{true};
    std::mutex mutex;
    // A count and not a set, so that a record delivered twice shows up as 2.
    std::map<int64_t, int> accepted;  // id -> times accepted
    std::vector<std::string> names;
    // Declared last so that the members the handler uses exist before the server starts and
    // outlive it on destruction.
    LocalHttpServer server{[this](const HttpRequest& req) {
        // Refuses before reading the body, so a batch turned away leaves no trace in the counts.
        if (!up) return HttpResponse{503, "down", "text/plain"};
        auto batch = nlohmann::json::parse(req.body);
        std::lock_guard lock(mutex);
        for (auto& record : batch) {
            ++accepted[record["id"].get<int64_t>()];
            names.push_back(record["name"].get<std::string>());
        }
        return HttpResponse{200, "ok", "text/plain"};
    }};
};

// One run of the game's delivery: its own web client, clock and sink over a data folder.
struct GameRun {
    ServiceScheduler clock;
    WebClient web;
    // Holds on to the clock and the web client, so it must come after them: it is built last and
    // destroyed first.
    EventSink sink{clock, web};
    double t;

    // `start` lets a second run continue at the time the first one stopped, as a restarted game
    // would.
    GameRun(const std::string& dir, const std::string& collector, double start = 0) : t(start) {
        web.SetDeterministic(true);
        std::string error;
        EXPECT_TRUE(sink.Open(dir, &error)) << error;
        sink.SetCollector(collector);
        // A small batch makes three or more records need several requests, which exercises order
        // and removal between batches.
        sink.SetBatchSize(2);
        clock.Advance(t);
    }
    // Runs `n` frames of 1/60 second. `Pump` comes last so that it works with the replies and
    // clock callbacks the calls before it brought in.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            t += 1.0 / 60;
            web.Poll();
            clock.Advance(t);
            clock.DrainMain();
            sink.Pump();
        }
    }
};

TEST(EventSink, RecordsAreAppendedOneJsonObjectALine) {
    std::string dir = FreshTestDir("sink_lines");
    {
        ServiceScheduler clock;
        WebClient web;
        EventSink sink(clock, web);
        std::string error;
        ASSERT_TRUE(sink.Open(dir, &error)) << error;
        Analytics analytics(sink);
        Attribution attribution(sink);
        clock.Advance(0.5);
        analytics.LogEvent("ad_impression", {{"ad_platform", std::string("AppLovin")},
                                             {"value", 0.015},
                                             {"level", int64_t{3}}});
        // An event logged while collection is off must leave no line at all, not even after it is
        // switched on again.
        analytics.SetCollectionEnabled(false);
        analytics.LogEvent("dropped");
        analytics.SetCollectionEnabled(true);
        clock.Advance(1.25);
        attribution.TrackEvent("tok123", 0.5, "USD");
        // Without a revenue the record has neither a revenue nor a currency key, as the third
        // expected line shows.
        attribution.TrackEvent("tok456");
        attribution.TrackAdRevenue("applovin_max_sdk", 0.015, "USD", "LoopNet", "unit-1", "unlock");
        attribution.SetPushToken("push-1");
        EXPECT_EQ(sink.Waiting(), 0) << "no collector: nothing waits";
    }
    // Compared as whole strings, so key order and number format count too: the integer 3 must not
    // turn into 3.0. `t` is the clock's time when the event was logged.
    std::vector<std::string> expected = {
        R"({"t":0.5,"sink":"analytics","name":"ad_impression","params":{"ad_platform":"AppLovin","value":0.015,"level":3}})",
        R"({"t":1.25,"sink":"attribution","name":"event","params":{"token":"tok123","revenue":0.5,"currency":"USD"}})",
        R"({"t":1.25,"sink":"attribution","name":"event","params":{"token":"tok456"}})",
        R"({"t":1.25,"sink":"attribution","name":"ad_revenue","params":{"source":"applovin_max_sdk","revenue":0.015,"currency":"USD","network":"LoopNet","unit":"unit-1","placement":"unlock"}})",
        R"({"t":1.25,"sink":"attribution","name":"push_token","params":{"token":"push-1"}})",
    };
    EXPECT_EQ(Lines(dir + "/events.jsonl"), expected);
}

TEST(EventSink, DeliverySurvivesAnOutageAndARestartEachRecordOnce) {
    std::string dir = FreshTestDir("sink_outbox");
    Collector collector;
    collector.up = false;
    const std::string url = collector.server.Url("/collect");
    double t;
    {
        GameRun run(dir, url);
        Analytics analytics(run.sink);
        for (const char* name : {"a", "b", "c"}) analytics.LogEvent(name);
        run.Frames(240);  // four seconds of a collector that answers 503
        EXPECT_EQ(run.sink.Waiting(), 3);
        EXPECT_GE(collector.server.Requests().size(), 2u) << "it kept trying";
        analytics.LogEvent("d");
        // Logged with no frame afterwards, so "d" can reach the second run only through the
        // folder.
        t = run.t;
    }  // the game stops with everything still waiting

    collector.up = true;
    {
        GameRun run(dir, url, t);
        Analytics analytics(run.sink);
        analytics.LogEvent("e");
        run.Frames(120);
        EXPECT_EQ(run.sink.Waiting(), 0);
        // Four records left by the first run plus "e".
        EXPECT_EQ(run.sink.Delivered(), 5);
    }
    std::lock_guard lock(collector.mutex);
    // The order of logging holds across the failed attempts and the restart.
    EXPECT_EQ(collector.names, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    ASSERT_EQ(collector.accepted.size(), 5u);
    for (auto& [id, times] : collector.accepted) EXPECT_EQ(times, 1) << "record " << id;
    // Both runs append to the same log, and a retry must not write a second line.
    EXPECT_EQ(Lines(dir + "/events.jsonl").size(), 5u);
}

TEST(EventSink, RefusedConnectionsKeepRecordsToo) {
    std::string dir = FreshTestDir("sink_refused");
    // Nothing listens on a port that was just found free, so connecting fails outright and no HTTP
    // status ever comes back.
    const std::string url = "http://127.0.0.1:" + std::to_string(LocalHttpServer::FreePort()) + "/collect";
    GameRun run(dir, url);
    Analytics(run.sink).LogEvent("kept");
    run.Frames(120);
    EXPECT_EQ(run.sink.Waiting(), 1);
}

TEST(EventSink, ADamagedOutboxIsMovedAsideAndDeliveryGoesOn) {
    std::string dir = FreshTestDir("sink_damaged");
    // Written before the sink opens; 4096 letters are no SQLite database, yet `GameRun` expects
    // `Open` to succeed.
    WriteTextFile(dir + "/outbox.sqlite", std::string(4096, 'x'));
    Collector collector;
    GameRun run(dir, collector.server.Url("/collect"));
    Analytics(run.sink).LogEvent("after_damage");
    run.Frames(10);
    EXPECT_EQ(run.sink.Delivered(), 1);
    // The damaged file is kept under another name, not deleted.
    EXPECT_TRUE(std::filesystem::exists(dir + "/outbox.sqlite.damaged"));
}

}  // namespace
