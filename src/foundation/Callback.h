// Callbacks without a result: Callback (no arguments), CallbackT<T> (one), Callback2<T, U> (two).
// A callback made with Bind(receiver, &Class::Method) equals any other made the same way, so a
// listener can unsubscribe with a callback built anew. A callback made from a lambda or other
// function object equals only its own copies.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

template <class... Args>
class BasicCallback {
public:
    BasicCallback() = default;
    BasicCallback(std::nullptr_t) {}

    /// Any function object; its identity is this callback and its copies.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, BasicCallback> &&
                                                std::is_invocable_v<F&, Args...>>>
    BasicCallback(F&& f) : fn_(std::forward<F>(f)), id_(NextId()) {}

    /// A plain function: equal to every callback of the same function.
    BasicCallback(void (*f)(Args...)) : fn_(f) {
        if (f) StoreMethod(f);
    }

    /// `receiver` is not retained: unsubscribe before it goes away.
    template <class C, class M>
    static BasicCallback Bind(C* receiver, void (M::*method)(Args...)) {
        static_assert(std::is_base_of_v<M, C>);
        BasicCallback cb;
        cb.fn_ = [receiver, method](Args... args) { (receiver->*method)(std::forward<Args>(args)...); };
        cb.receiver_ = static_cast<const void*>(receiver);
        cb.StoreMethod(method);
        return cb;
    }
    template <class C, class M>
    static BasicCallback Bind(const C* receiver, void (M::*method)(Args...) const) {
        static_assert(std::is_base_of_v<M, C>);
        BasicCallback cb;
        cb.fn_ = [receiver, method](Args... args) { (receiver->*method)(std::forward<Args>(args)...); };
        cb.receiver_ = static_cast<const void*>(receiver);
        cb.StoreMethod(method);
        return cb;
    }

    /// Calling an empty callback does nothing.
    void Invoke(Args... args) const {
        if (fn_) fn_(std::forward<Args>(args)...);
    }
    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

    explicit operator bool() const { return static_cast<bool>(fn_); }

    friend bool operator==(const BasicCallback& a, const BasicCallback& b) {
        if (!a.fn_ || !b.fn_) return !a.fn_ && !b.fn_;
        return a.id_ == b.id_ && a.receiver_ == b.receiver_ && a.method_ == b.method_;
    }
    friend bool operator!=(const BasicCallback& a, const BasicCallback& b) { return !(a == b); }

private:
    static uint64_t NextId() {
        static std::atomic<uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
    template <class P>
    void StoreMethod(P pointer) {
        static_assert(sizeof(P) <= sizeof(method_), "method pointer larger than expected");
        std::memcpy(method_.data(), &pointer, sizeof(P));
    }

    std::function<void(Args...)> fn_;
    uint64_t id_ = 0;  // 0 for receiver/method and plain-function callbacks
    const void* receiver_ = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method_{};
};

using Callback = BasicCallback<>;
template <class T>
using CallbackT = BasicCallback<T>;
template <class T, class U>
using Callback2 = BasicCallback<T, U>;
