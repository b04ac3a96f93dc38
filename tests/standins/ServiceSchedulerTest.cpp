/*
 * Steps a ServiceScheduler through game time by hand to pin down when, in what order and on which
 * thread its callbacks run. Scheduled jobs run on the worker once Advance reaches their time, and
 * Advance has to finish them before it returns, since the tests read the results straight after.
 * Work handed to PostToMain waits until the main thread calls DrainMain.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "standins/ServiceScheduler.h"

using engine::ServiceScheduler;

namespace {

TEST(ServiceScheduler, JobsRunOnTheWorkerWhenGameTimeReachesThem) {
    ServiceScheduler s;
    std::mutex m;
    std::vector<std::string> log;
    auto note = [&](std::string what) {
        std::lock_guard lock(m);
        log.push_back(what);
    };
    const auto mainThread = std::this_thread::get_id();
    bool allOnWorker = true;
    auto job = [&](std::string name) {
        return [&, name] {
            allOnWorker = allOnWorker && std::this_thread::get_id() != mainThread && s.OnWorkerThread();
            note(name);
        };
    };
    s.Schedule(1.0, job("b"));
    s.Schedule(0.5, job("a"));
    s.Schedule(1.0, job("c"));  // same time: after b
    s.Schedule(0.0, [&] {
        note("now");
        // Already due: runs within this same Advance.
        s.Schedule(0.0, job("chained"));
        // Due later: waits.
        s.ScheduleAfter(2.0, job("later"));
    });
    // Nothing runs before Advance, even if due.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(log.empty());

    s.Advance(0.0);
    EXPECT_EQ(log, (std::vector<std::string>{"now", "chained"}));
    s.Advance(0.9);
    EXPECT_EQ(log.back(), "a");
    s.Advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"now", "chained", "a", "b", "c"}));
    // The later job was scheduled at game time 0.0 with a delay of 2.0, so it is due at 2.0, and
    // 1.99 must leave the log at five entries.
    s.Advance(1.99);
    EXPECT_EQ(log.size(), 5u);
    s.Advance(2.0);
    EXPECT_EQ(log.back(), "later");
    EXPECT_TRUE(allOnWorker);
    EXPECT_EQ(s.PendingJobs(), 0u);
}

TEST(ServiceScheduler, ContinuationsRunOnTheMainThreadInOrder) {
    ServiceScheduler s;
    std::vector<int> order;
    const auto mainThread = std::this_thread::get_id();
    for (int i = 0; i < 3; ++i)
        s.Schedule(0.1 * i, [&, i] {
            s.PostToMain([&, i] {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                order.push_back(i);
                if (i == 2) s.PostToMain([&] { order.push_back(99); });  // posted while draining
            });
        });
    // Reaches the jobs at 0.0 and 0.1 but not the one at 0.2; what they post stays queued until
    // DrainMain.
    s.Advance(0.15);
    EXPECT_TRUE(order.empty());
    s.DrainMain();
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    s.Advance(1.0);
    s.DrainMain();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 99}));
}

TEST(ServiceScheduler, NowIsTheLastAdvanceAndNeverGoesBack) {
    ServiceScheduler s;
    EXPECT_EQ(s.Now(), 0.0);
    s.Advance(2.5);
    s.Advance(1.0);
    EXPECT_EQ(s.Now(), 2.5);
    double seen = -1;
    // Counts from the held 2.5, not from the 1.0 passed last, so the job is due at 3.0.
    s.ScheduleAfter(0.5, [&] { seen = s.Now(); });
    s.Advance(3.0);
    EXPECT_EQ(seen, 3.0);
}

}  // namespace
