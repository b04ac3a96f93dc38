// Timed routines: C++20 coroutines owned by a component, resumed once per frame by the scene.
// A routine stops (its frame is destroyed, nothing after the await runs) when its owner is switched
// off or destroyed, or when stopped through its handle.
#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Object.h"

namespace engine {

struct WaitSeconds { float seconds; };          // scaled game time
struct WaitSecondsRealtime { float seconds; };  // unscaled time
struct NextFrame {};
struct EndOfFrame {};                           // after the frame is drawn
struct WaitUntil { std::function<bool()> predicate; };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class Wait { None, NextFrame, EndOfFrame, Seconds, Realtime, Until, Child };

    struct promise_type {
        Wait wait = Wait::None;
        double resumeAt = 0;
        int64_t suspendedFrame = -1;
        std::function<bool()> until;
        Handle child;  // the nested routine this one waits for
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Suspend {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Suspend await_transform(WaitSeconds w);
        Suspend await_transform(WaitSecondsRealtime w);
        Suspend await_transform(NextFrame);
        Suspend await_transform(EndOfFrame);
        Suspend await_transform(WaitUntil w);

        // co_await on a nested routine: it runs in place of this one until it ends.
        struct ChildAwait {
            std::coroutine_handle<promise_type> child;  // owned: destroyed with the awaiter
            promise_type* parent;
            ChildAwait(std::coroutine_handle<promise_type> c, promise_type* p) : child(c), parent(p) {}
            ChildAwait(ChildAwait&& o) noexcept : child(std::exchange(o.child, {})), parent(o.parent) {}
            ChildAwait(const ChildAwait&) = delete;
            ~ChildAwait() {
                if (child) child.destroy();
            }
            bool await_ready() noexcept;
            void await_suspend(std::coroutine_handle<>) noexcept {}
            void await_resume();
        };
        ChildAwait await_transform(Routine&& r);
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }
    Handle Get() const { return h_; }

private:
    Handle h_;
};

inline Routine::promise_type::ChildAwait Routine::promise_type::await_transform(Routine&& r) {
    return ChildAwait(r.Release(), this);
}

// Identifies a started routine; stale handles do nothing.
struct RoutineHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class RoutineRunner {
public:
    // Runs `r` up to its first await and keeps it if it has not finished.
    static RoutineHandle Start(ObjectId owner, Routine r);
    static void Stop(RoutineHandle h);
    static void StopAllOwnedBy(ObjectId owner);
    static bool IsRunning(RoutineHandle h);
    // Resumes every routine whose wait is over (phase: after the components' updates).
    static void ResumeFramePhase();
    // Resumes the routines waiting for the end of the frame.
    static void ResumeEndOfFramePhase();
    static size_t Count();
    static void Clear();

private:
    struct Entry {
        uint32_t id;
        ObjectId owner;
        Routine::Handle root;
        bool stopped = false;
    };
    static void ResumePhase(bool endOfFrame);
    static bool Step(Routine::Handle root, bool endOfFrame);  // false when finished
    static std::vector<Entry>& Entries();
    static inline uint32_t nextId_ = 1;
    static inline int running_ = 0;
};

}  // namespace engine
