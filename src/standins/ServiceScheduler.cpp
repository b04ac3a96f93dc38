/*
 * Runs timed jobs on one worker thread while Advance blocks its caller, and carries continuations
 * back through a second queue that DrainMain empties. mutex_ guards the jobs, clock and flags,
 * mainMutex_ the continuation queue. Neither is held while a job or continuation runs, so both
 * kinds may schedule or post more work.
 */
#include "standins/ServiceScheduler.h"

#include <exception>
#include <string>

#include "standins/ServicesLog.h"

namespace engine {

namespace {
// A job due "1.0 s after 0.1 s" is due at the frame of 1.1 s, whatever the rounding of the sums.
constexpr double kSlack = 1e-7;
}  // namespace

ServiceScheduler::ServiceScheduler() { worker_ = std::thread([this] { Run(); }); }

ServiceScheduler::~ServiceScheduler() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the worker cannot miss it between testing its condition and
        // falling asleep.
        stopping_ = true;
    }
    workCv_.notify_all();
    worker_.join();
}

void ServiceScheduler::Schedule(double at, Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.emplace(at, std::move(job));
    }
    workCv_.notify_all();
}

void ServiceScheduler::PostToMain(Job job) {
    std::lock_guard lock(mainMutex_);
    mainQueue_.push_back(std::move(job));
}

void ServiceScheduler::Advance(double gameTime) {
    std::unique_lock lock(mutex_);
    // An earlier time is ignored and the clock stays where it was.
    if (gameTime > now_) now_ = gameTime;
    // running_ is needed because a job leaves jobs_ before it runs, and it may still add another
    // that is due.
    const auto settled = [&] { return !running_ && (jobs_.empty() || jobs_.begin()->first > now_ + kSlack); };
    // Most frames nothing is due: the worker is left asleep (a wake-up costs the page's main thread
    // a cross-thread notify every frame).
    if (settled()) return;
    advancing_ = true;
    workCv_.notify_all();
    idleCv_.wait(lock, settled);
    advancing_ = false;
}

void ServiceScheduler::DrainMain() {
    for (;;) {
        Job job;
        {
            std::lock_guard lock(mainMutex_);
            if (mainQueue_.empty()) return;
            job = std::move(mainQueue_.front());
            mainQueue_.pop_front();
        }
        // Called after the lock is released, since the job may itself call PostToMain.
        job();
    }
}

double ServiceScheduler::Now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

std::size_t ServiceScheduler::PendingJobs() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void ServiceScheduler::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        workCv_.wait(lock, [&] {
            return stopping_ || (advancing_ && !jobs_.empty() && jobs_.begin()->first <= now_ + kSlack);
        });
        if (stopping_) return;
        Job job = std::move(jobs_.begin()->second);
        jobs_.erase(jobs_.begin());
        running_ = true;
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            // The exception stops here, so running_ is still cleared below and Advance does not
            // wait forever.
            svclog::Error(std::string("service job failed: ") + e.what());
        }
        lock.lock();
        running_ = false;
        idleCv_.notify_all();
    }
}

}  // namespace engine
