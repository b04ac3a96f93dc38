// Worker threads for work the main thread would otherwise do in line: decoding the art a frame
// draws, the sounds and rigs a level will need. A job nobody has begun runs on the thread that
// waits for it, so a wait never queues behind other work and a pool without threads (after a
// fork) still finishes everything that is waited for.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
public:
    class Job {
    public:
        explicit Job(std::function<void()> fn) : fn_(std::move(fn)) {}
        // Returns once the job has run, running it here when no worker has begun it.
        void Wait();
        bool Done() const { return state_.load(std::memory_order_acquire) == kDone; }
        // A job no worker has begun never runs: true. False once it has begun (it finishes).
        bool Cancel();

    private:
        friend class WorkerPool;
        enum : int { kQueued, kRunning, kDone, kCancelled };
        bool Claim();  // queued -> running, by exactly one thread
        void Run();    // after Claim
        std::function<void()> fn_;
        std::atomic<int> state_{kQueued};
        std::mutex mutex_;
        std::condition_variable finished_;
    };
    using JobRef = std::shared_ptr<Job>;

    // `background`: the workers run below the priority of the thread that made the pool, so the
    // frame being drawn keeps its core.
    WorkerPool(int threads, bool background);
    ~WorkerPool();  // jobs not begun stay queued for whoever waits for them
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    JobRef Submit(std::function<void()> fn);
    int Threads() const { return static_cast<int>(threads_.size()); }

    // Work a frame waits for, such as decoding the images it draws.
    static WorkerPool& ForFrame();
    // Work ahead of need (a level's sounds): below the main thread's priority.
    static WorkerPool& Background();

private:
    void Work(bool background);
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<JobRef> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine
