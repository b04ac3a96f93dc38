// Small pieces shared by the service components: the main-thread action queue that SDK
// notifications post into, the ad adapters' retry delay, and the whole-number reading of
// remote values.
#pragma once
#include <cmath>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/core/Object.h"

namespace engine {
class RenderTexture;
}

namespace TORVALE {

// First-in-first-out actions for the owner's per-frame step. Any thread may enqueue; the lock is
// held for one enqueue or one dequeue only, so an action may enqueue more work while it runs.
class MainThreadQueue {
public:
    void Enqueue(std::function<void()> action) {
        std::lock_guard<std::mutex> lock(mutex_);
        actions_.push_back(std::move(action));
    }
    // Main thread: runs actions until none is left, those enqueued meanwhile included.
    void RunAll() {
        for (;;) {
            std::function<void()> action;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (actions_.empty()) return;
                action = std::move(actions_.front());
                actions_.pop_front();
            }
            if (action) action();
        }
    }
    // Main thread: runs one action; false when there was none.
    bool RunOne() {
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (actions_.empty()) return false;
            action = std::move(actions_.front());
            actions_.pop_front();
        }
        if (action) action();
        return true;
    }
    std::size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return actions_.size();
    }

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> actions_;
};

// A notification handler for an SDK listener: whatever thread calls it, `f(owner, args...)` runs
// later on the main thread through `queue`, and not at all once the owner is gone.
template <class T, class F>
auto PostToOwner(std::shared_ptr<MainThreadQueue> queue, engine::Handle<T> owner, F f) {
    return [queue, owner, f](const auto&... args) {
        queue->Enqueue([owner, f, ... args = std::decay_t<decltype(args)>(args)] {
            if (T* o = owner.Get()) f(o, args...);
        });
    };
}

// Seconds before the next load after `attempt` failures in a row: 2, 4, 8, 16, 32, then 64.
inline double RetryDelaySeconds(int attempt) { return std::pow(2.0, attempt < 6 ? attempt : 6); }

// A whole number as remote values and promotion ids are written: optional spaces around an
// optional sign and decimal digits, within int. False for anything else ("", "15.5", "x").
bool ParseWholeNumber(const std::string& text, int& out);

// `text` cut to at most `maxBytes` bytes without splitting a UTF-8 character.
std::string CapText(const std::string& text, std::size_t maxBytes);

// A render texture of the size its data asset file names ({"type": "RenderTexture", "fields":
// {"width": W, "height": H}}), read as plain JSON: the engine's data-asset loader keeps a
// reference to a temporary copy of "fields" and reads freed memory. Shared by every caller
// with the same path.
std::shared_ptr<engine::RenderTexture> LoadRenderTexture(const std::string& resourcePath);

}  // namespace TORVALE
