#include "platform/core/WorkerPool.h"

#include <SDL.h>

#include <algorithm>

// Workers decode images through SDL, and every SDL surface shares SDL's list of pixel formats. An
// SDL built without its locks (Emscripten's default) lets two decodes corrupt that list.
#if SDL_THREADS_DISABLED || SDL_ATOMIC_DISABLED
#error "SDL is built without threads or atomics; scripts/web.sh builds it with both"
#endif
#include <cerrno>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace engine {

bool WorkerPool::Job::Claim() {
    int expected = kQueued;
    return state_.compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel);
}

void WorkerPool::Job::Run() {
    // What the work captured goes with it, not with the last holder of the job (it may hold
    // the job itself); it is let go last, when this job is no longer touched.
    std::function<void()> fn = std::move(fn_);
    fn_ = nullptr;
    fn();
    // Notified under the lock: a waiter that sees the job done may free it at once.
    std::lock_guard<std::mutex> lock(mutex_);
    state_.store(kDone, std::memory_order_release);
    finished_.notify_all();
}

void WorkerPool::Job::Wait() {
    if (Claim()) {
        Run();
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] {
        const int s = state_.load(std::memory_order_acquire);
        return s == kDone || s == kCancelled;
    });
}

bool WorkerPool::Job::Cancel() {
    int expected = kQueued;
    if (!state_.compare_exchange_strong(expected, kCancelled, std::memory_order_acq_rel)) return false;
    std::function<void()> fn = std::move(fn_);  // let go after the wake-up, as in Run
    fn_ = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.notify_all();
    return true;
}

WorkerPool::WorkerPool(int threads, bool background) {
    threads_.reserve(static_cast<size_t>(std::max(threads, 0)));
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this, background] { Work(background); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

WorkerPool::JobRef WorkerPool::Submit(std::function<void()> fn) {
    auto job = std::make_shared<Job>(std::move(fn));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(job);
    }
    wake_.notify_one();
    return job;
}

void WorkerPool::Work(bool background) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // Linux keeps the nice value per thread (a new one starts at its creator's); raising it needs
    // no privilege. Ten below the game's own, so a game started under nice still has room above.
    if (background) {
        const auto tid = static_cast<id_t>(syscall(SYS_gettid));
        errno = 0;
        const int own = getpriority(PRIO_PROCESS, tid);
        if (errno == 0) setpriority(PRIO_PROCESS, tid, std::min(own + 10, 19));
    }
#else
    (void)background;
#endif
    for (;;) {
        JobRef job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) break;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        if (job->Claim()) job->Run();
    }
    SDL_TLSCleanup();  // what SDL keeps for this thread (its error text) goes with it
}

namespace {
int DefaultThreads() {
    // A few: decoding a level's files is short, and the cores are shared with the frame.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 4);
}
}  // namespace

WorkerPool& WorkerPool::ForFrame() {
    static WorkerPool pool(DefaultThreads(), false);
    return pool;
}

WorkerPool& WorkerPool::Background() {
    static WorkerPool pool(DefaultThreads(), true);
    return pool;
}

}  // namespace engine
