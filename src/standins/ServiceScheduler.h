// The clock and threads behind the SDK stand-ins. Jobs are due at a game time and run, one at a
// time, on the scheduler's worker thread while the host's Advance() reaches them; Advance returns
// only when every due job has run. So notifications really arrive from another thread, yet on a
// frame fixed by game time.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace engine {

class ServiceScheduler {
public:
    using Job = std::function<void()>;

    ServiceScheduler();
    ~ServiceScheduler();  // jobs not yet run are dropped
    ServiceScheduler(const ServiceScheduler&) = delete;
    ServiceScheduler& operator=(const ServiceScheduler&) = delete;

    // Any thread. `at` is seconds of game time; jobs due at the same time run in the order scheduled.
    // A job never runs outside Advance(), even when it is already due.
    void Schedule(double at, Job job);
    void ScheduleAfter(double delaySeconds, Job job) { Schedule(Now() + delaySeconds, std::move(job)); }

    // Any thread: "continue on the main thread". Runs in the next DrainMain().
    void PostToMain(Job job);

    // Main thread, once per frame, with the frame's game time (seconds; never goes backwards).
    // Runs every job due at or before gameTime on the worker, including jobs those jobs schedule
    // for times already reached, and waits for them.
    void Advance(double gameTime);
    // Main thread: runs posted continuations in order until none is left (those posted meanwhile too).
    void DrainMain();

    // Game time of the last Advance (0 before the first).
    double Now() const;
    bool OnWorkerThread() const { return std::this_thread::get_id() == worker_.get_id(); }
    std::size_t PendingJobs() const;

private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable workCv_;
    std::condition_variable idleCv_;
    std::multimap<double, Job> jobs_;  // multimap keeps insertion order among equal keys
    std::deque<Job> mainQueue_;
    std::mutex mainMutex_;
    double now_ = 0;
    bool advancing_ = false;
    bool running_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine
