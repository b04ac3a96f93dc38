// Fixed-capacity queue between exactly one producer thread and one consumer thread.
// Never allocates or locks after construction, so the audio callback may use either end.
// The producer may stage items and publish them together, so the consumer sees all or none.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>

namespace engine {

template <typename T, std::size_t Capacity>
class SpscQueue {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    // Producer side. False when full; the item is not taken.
    bool Push(const T& item) {
        if (!Stage(item)) return false;
        Publish();
        return true;
    }

    // Producer side: queued but not yet visible to the consumer. False when full.
    bool Stage(const T& item) {
        if (staged_ - head_.load(std::memory_order_acquire) == Capacity) return false;
        items_[staged_ & (Capacity - 1)] = item;
        ++staged_;
        return true;
    }

    // Producer side: everything staged becomes visible at once.
    void Publish() { tail_.store(staged_, std::memory_order_release); }

    // Consumer side: the oldest item, or nullptr when empty. Valid until Pop().
    T* Front() {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return nullptr;
        return &items_[head & (Capacity - 1)];
    }

    void Pop() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Consumer side.
    bool TryPop(T& out) {
        T* front = Front();
        if (!front) return false;
        out = *front;
        Pop();
        return true;
    }

    // Approximate when called from a third party; exact from either end.
    std::size_t Size() const { return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire); }

private:
    std::array<T, Capacity> items_{};
    alignas(64) std::atomic<std::size_t> head_{0};  // written by the consumer
    alignas(64) std::atomic<std::size_t> tail_{0};  // written by the producer
    std::size_t staged_ = 0;                         // the producer's own
};

}  // namespace engine
