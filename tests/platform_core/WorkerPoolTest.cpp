#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/WorkerPool.h"

using namespace engine;

namespace {
int ThreadNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }
}  // namespace

TEST(WorkerPoolTest, AJobNoWorkerBeganRunsOnTheWaiterOrNotAtAll) {
    WorkerPool none(0, false);  // as after a fork: nothing runs unless waited for
    std::thread::id ranOn;
    auto waited = none.Submit([&] { ranOn = std::this_thread::get_id(); });
    bool cancelledRan = false;
    auto cancelled = none.Submit([&] { cancelledRan = true; });
    EXPECT_FALSE(waited->Done());
    waited->Wait();
    EXPECT_TRUE(waited->Done());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(waited->Cancel());  // already run
    EXPECT_TRUE(cancelled->Cancel());
    cancelled->Wait();  // returns at once
    EXPECT_FALSE(cancelledRan);
    EXPECT_FALSE(cancelled->Done());
}

TEST(WorkerPoolTest, EveryJobRunsOnceWhileOthersWaitForThem) {
    WorkerPool pool(3, false);
    constexpr int kJobs = 300;
    std::vector<std::atomic<int>> runs(kJobs);
    std::vector<WorkerPool::JobRef> jobs;
    for (int i = 0; i < kJobs; ++i) jobs.push_back(pool.Submit([&runs, i] { runs[i].fetch_add(1); }));
    // Two threads wait for every job, from either end, racing the workers to the ones not begun.
    std::thread forward([&] {
        for (int i = 0; i < kJobs; ++i) jobs[i]->Wait();
    });
    std::thread backward([&] {
        for (int i = kJobs - 1; i >= 0; --i) jobs[i]->Wait();
    });
    forward.join();
    backward.join();
    for (int i = 0; i < kJobs; ++i) {
        EXPECT_TRUE(jobs[i]->Done());
        EXPECT_EQ(runs[i].load(), 1) << i;
    }
}

TEST(WorkerPoolTest, WorkHoldingItsOwnJobLetsGoOnceRunOrCancelled) {
    WorkerPool none(0, false);  // run here, so it is over when Wait returns
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "run");
        // As a texture's decode does: the work holds what holds the job.
        auto holder = std::make_shared<WorkerPool::JobRef>();
        *holder = none.Submit([holder] { (void)holder; });
        std::weak_ptr<WorkerPool::JobRef> held = holder;
        WorkerPool::JobRef job = *holder;
        if (cancel) EXPECT_TRUE(job->Cancel());
        else job->Wait();
        holder.reset();
        EXPECT_TRUE(held.expired());
    }
}

TEST(WorkerPoolTest, BackgroundWorkersRunBelowTheCallersPriority) {
    const int mine = ThreadNice();
    WorkerPool background(1, true), frame(1, false);
    int backgroundNice = -100, frameNice = -100;
    auto a = background.Submit([&] { backgroundNice = ThreadNice(); });
    auto b = frame.Submit([&] { frameNice = ThreadNice(); });
    // Waited for from here, the jobs might run here: give the workers the first go.
    while (!a->Done() || !b->Done()) std::this_thread::yield();
    EXPECT_EQ(backgroundNice, std::min(mine + 10, 19));
    EXPECT_EQ(frameNice, mine);
    EXPECT_EQ(ThreadNice(), mine);
}
