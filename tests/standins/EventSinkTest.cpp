/*
 * Checks that analytics and attribution records reach events.jsonl as JSON lines and a collector
 * over HTTP, without loss or repeats. Records wait in an outbox in the data folder and leave in
 * batches as frames pump the sink; an answer that is not a success, or no answer, leaves them
 * waiting. The tests stop and restart a run over one folder, damage the outbox or fill the disk,
 * then compare the collector's counts by id with the lines in the file. Without frames nothing is
 * sent, which the tests use to leave records behind for a later run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <fstream>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "../support/LocalHttpServer.h"
#include "../support/SmallDisk.h"
#include "../support/TestDirs.h"
#include "platform/device/Log.h"
#include "platform/net/WebClient.h"
#include "standins/Analytics.h"
#include "standins/Attribution.h"
#include "standins/EventSink.h"
#include "standins/ServiceScheduler.h"

using namespace engine;

namespace {

// A last line without a newline is returned too, so a half-written record would show up here.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A collector that takes batches only while `up` is set and counts every id it accepted.
struct Collector {
    std::atomic<bool> up{true};
    std::mutex mutex;
    std::map<int64_t, int> accepted;  // id -> times accepted
    std::vector<std::string> names;
    // Declared last, so the server is built after the fields its handler uses and destroyed before
    // them.
    LocalHttpServer server{[this](const HttpRequest& req) {
        // Refuses before reading the body, so a refused batch leaves no trace in the counts.
        if (!up) return HttpResponse{503, "down", "text/plain"};
        auto batch = nlohmann::json::parse(req.body);
        std::lock_guard lock(mutex);
        for (auto& record : batch) {
            // A new id starts at zero, so a record delivered twice shows as 2.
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
    // Built on the clock and the web client, so it has to come after both and is destroyed first.
    EventSink sink{clock, web};
    double t;

    // A later run passes the time at which the earlier one stopped, so the clock does not jump
    // back over the same folder.
    GameRun(const std::string& dir, const std::string& collector, double start = 0) : t(start) {
        web.SetDeterministic(true);
        std::string error;
        // A fatal assertion returns from the function and cannot be used in a constructor, so a
        // failed open is reported and the test goes on.
        EXPECT_TRUE(sink.Open(dir, &error)) << error;
        sink.SetCollector(collector);
        // Small batches make a few records need several requests: five records take at least
        // three.
        sink.SetBatchSize(2);
        clock.Advance(t);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            t += 1.0 / 60;
            web.Poll();
            clock.Advance(t);
            clock.DrainMain();
            // Pumped last, after this frame's web results, clock step and main-thread work have
            // been handled.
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
        // No frames run in this test; the clock is advanced by hand, and its time becomes the t of
        // the records that follow.
        analytics.LogEvent("ad_impression", {{"ad_platform", std::string("AppLovin")},
                                             {"value", 0.015},
                                             {"level", int64_t{3}}});
        analytics.SetCollectionEnabled(false);
        // Logged while collection is off, so it is missing from the expected lines: six calls give
        // five records.
        analytics.LogEvent("dropped");
        analytics.SetCollectionEnabled(true);
        clock.Advance(1.25);
        attribution.TrackEvent("tok123", 0.5, "USD");
        // Without revenue, the record leaves out both the revenue and the currency keys.
        attribution.TrackEvent("tok456");
        attribution.TrackAdRevenue("applovin_max_sdk", 0.015, "USD", "LoopNet", "unit-1", "unlock");
        attribution.SetPushToken("push-1");
        EXPECT_EQ(sink.Waiting(), 0) << "no collector: nothing waits";
    }
    // Compared as text, so the order of the keys and the way numbers are written are checked as
    // well as the values.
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
        // No frame follows, so this record was never part of a request and can reach the next run
        // only through the outbox.
        analytics.LogEvent("d");
        t = run.t;
    }  // the game stops with everything still waiting

    collector.up = true;
    {
        GameRun run(dir, url, t);
        Analytics analytics(run.sink);
        // Logged after the four older records are already waiting, so the order of names shows
        // that the backlog goes out first.
        analytics.LogEvent("e");
        run.Frames(120);
        EXPECT_EQ(run.sink.Waiting(), 0);
        EXPECT_EQ(run.sink.Delivered(), 5);
    }
    std::lock_guard lock(collector.mutex);
    EXPECT_EQ(collector.names, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    ASSERT_EQ(collector.accepted.size(), 5u);
    for (auto& [id, times] : collector.accepted) EXPECT_EQ(times, 1) << "record " << id;
    // Retries and the restart do not append a record again: one line for each of the five events.
    EXPECT_EQ(Lines(dir + "/events.jsonl").size(), 5u);
}

TEST(EventSink, RefusedConnectionsKeepRecordsToo) {
    std::string dir = FreshTestDir("sink_refused");
    // Nothing listens on this port, so the request fails without any HTTP answer, unlike the 503
    // of a collector that is down.
    const std::string url = "http://127.0.0.1:" + std::to_string(LocalHttpServer::FreePort()) + "/collect";
    GameRun run(dir, url);
    Analytics(run.sink).LogEvent("kept");
    run.Frames(120);
    EXPECT_EQ(run.sink.Waiting(), 1);
}

// A collector that has moved answers a redirect; followed, a POST would turn into a GET whose
// 200 answer would count as delivery. The records wait in the outbox instead.
TEST(EventSink, ARedirectingCollectorKeepsTheRecords) {
    for (int status : {301, 302, 303, 307}) {
        std::string dir = FreshTestDir("sink_redirect_" + std::to_string(status));
        LocalHttpServer server([&](const HttpRequest& req) {
            if (req.path == "/collect") return HttpResponse{status, "", "text/plain", 0, true, {{"Location", "/moved"}}};
            // A sink that followed the redirect would get this success, count a delivery and leave
            // a request for /moved, and the checks below would show it.
            return HttpResponse{200, "ok", "text/plain"};
        });
        GameRun run(dir, server.Url("/collect"));
        Analytics(run.sink).LogEvent("kept");
        run.Frames(120);
        EXPECT_EQ(run.sink.Waiting(), 1) << status;
        EXPECT_EQ(run.sink.Delivered(), 0) << status;
        for (const HttpRequest& req : server.Requests()) EXPECT_EQ(req.path, "/collect") << status;
    }
}

TEST(EventSink, ADamagedOutboxIsKeptAsideWithItsLogAndIdsAreNeverReused) {
    std::string dir = FreshTestDir("sink_damaged");
    Collector collector;
    const std::string url = collector.server.Url("/collect");
    {
        GameRun run(dir, url);
        Analytics analytics(run.sink);
        analytics.LogEvent("a");
        analytics.LogEvent("b");
        run.Frames(10);
        // Both records must be gone before the damage, so that each later run has exactly one
        // record to deliver.
        EXPECT_EQ(run.sink.Delivered(), 2);
    }
    // The second round finds a damaged copy already in the folder and has to take the next number.
    // The filler is 'y' in round one and 'z' in round two, so the copies can be told apart.
    for (int damage = 1; damage <= 2; ++damage) {
        const std::string garbage(4096, static_cast<char>('x' + damage));
        WriteTextFile(dir + "/outbox.sqlite", garbage);
        // SQLite finds its write-ahead log by file name, so one left behind would sit beside the
        // new database.
        WriteTextFile(dir + "/outbox.sqlite-wal", "log of damage " + std::to_string(damage));
        GameRun run(dir, url);
        Analytics(run.sink).LogEvent("after_damage_" + std::to_string(damage));
        run.Frames(10);
        EXPECT_EQ(run.sink.Delivered(), 1);
        const std::string aside = dir + "/outbox.sqlite.damaged-" + std::to_string(damage);
        std::ifstream copy(aside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), garbage) << "earlier copies stay as they were";
        std::ifstream log(aside + "-wal", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), "log of damage " + std::to_string(damage));
    }
    std::lock_guard lock(collector.mutex);
    EXPECT_EQ(collector.names, (std::vector<std::string>{"a", "b", "after_damage_1", "after_damage_2"}));
    // If ids started again, a later record would share a key with an earlier one and the map would
    // hold fewer than four entries.
    ASSERT_EQ(collector.accepted.size(), 4u) << "a new outbox hands out ids the old ones never used";
}

// A disk that runs full, before the start or during the run, is not damage: the outbox stays,
// records wait in memory, events.jsonl never gets half a line, each kind of failure is logged
// once, and everything goes out once the disk has room again.
class EventSinkOnFullDisk : public testing::TestWithParam<bool> {};

TEST_P(EventSinkOnFullDisk, RecordsWaitAndGoOutOnceItHasRoom) {
    const bool fullAtStart = GetParam();
    // Room for the outbox's log to grow by a record a transaction once space is back.
    SmallDisk disk(FreshTestDir(fullAtStart ? "sink_full_start" : "sink_full_run"), 4 * 1024 * 1024);
    // Skips rather than fails where the small disk cannot be mounted, and gives the reason.
    if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot();
    const std::string dir = disk.Path();
    Collector collector;
    collector.up = false;
    const std::string url = collector.server.Url("/collect");
    {
        GameRun run(dir, url);
        // No frame runs, so this record stays in the outbox on disk for the run that meets the
        // full disk.
        Analytics(run.sink).LogEvent("before");
    }
    std::vector<std::string> logged;
    const int sinkId = Log::AddSink([&](Log::Level, std::string_view line) { logged.emplace_back(line); });
    auto count = [&](const std::string& part) {
        return std::count_if(logged.begin(), logged.end(), [&](auto& l) { return l.find(part) != std::string::npos; });
    };
    // Filled before the sink opens its outbox in one variant, and just after it has opened in the
    // other.
    if (fullAtStart) disk.Fill();
    {
        GameRun run(dir, url);
        if (!fullAtStart) disk.Fill();
        Analytics analytics(run.sink);
        for (int i = 0; i < 200; ++i) analytics.LogEvent("while_full_" + std::to_string(i));
        run.Frames(60);
        // With the disk full from the start, the earlier record in the outbox is not counted yet,
        // only the 200 in memory. It still goes out later, as the 201 names below show.
        EXPECT_EQ(run.sink.Waiting(), fullAtStart ? 200 : 201);
        // All 200 records meet the full disk, yet the log must hold one line about it.
        EXPECT_EQ(count("cannot be written to " + dir + "/events.jsonl (No space left on device)"), 1);
        EXPECT_EQ(count("Event outbox"), 1) << "one line for the outbox's kind of failure";
        EXPECT_EQ(count("damaged"), 0);

        disk.Free();
        collector.up = true;
        // Batches of two need at least 101 requests for 201 records, hence five seconds of frames.
        run.Frames(300);
        EXPECT_EQ(run.sink.Waiting(), 0);
    }
    // The log callback writes to the local vector, so it is removed before the vector goes away.
    Log::RemoveSink(sinkId);
    std::lock_guard lock(collector.mutex);
    EXPECT_EQ(collector.names.size(), 201u);
    for (auto& [id, times] : collector.accepted) EXPECT_EQ(times, 1) << "record " << id;
    const auto lines = Lines(dir + "/events.jsonl");
    EXPECT_EQ(lines.size(), 201u);
    // With exceptions turned off, a broken line parses to a discarded value, so the check can
    // print that line instead of throwing.
    for (const std::string& line : lines) EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
    EXPECT_TRUE(std::filesystem::exists(dir + "/outbox.sqlite"));
}

INSTANTIATE_TEST_SUITE_P(Disks, EventSinkOnFullDisk, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "FullAtStart" : "FullDuringTheRun");
                         });

}  // namespace
