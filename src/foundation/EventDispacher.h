// Process-wide publish/subscribe by event name (names compared exactly). Each combination of
// argument types has its own table: a name subscribed with no arguments is not raised by a
// one-argument Dispatch of the same text, and the reverse.
//
// Subscribing and unsubscribing may come from any thread. Dispatch runs the handlers on the calling
// thread, in order of subscription, on the list as it was when the raise began (handlers may
// subscribe or unsubscribe freely); a handler that throws stops the rest and the exception goes to
// the caller of Dispatch.
#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "foundation/Callback.h"

template <class... Args>
class EventTable {
public:
    static EventTable& Instance() {
        static EventTable* table = new EventTable();  // lives for the whole run, never cleared
        return *table;
    }

    void Add(const std::string& name, const BasicCallback<Args...>& handler) {
        std::lock_guard lock(mutex_);
        table_[name].push_back(handler);
    }

    /// Removes the last handler equal to `handler`; drops the name once its list is empty.
    void Remove(const std::string& name, const BasicCallback<Args...>& handler) {
        std::lock_guard lock(mutex_);
        auto it = table_.find(name);
        if (it == table_.end()) return;
        auto& list = it->second;
        for (auto h = list.rbegin(); h != list.rend(); ++h) {
            if (*h == handler) {
                list.erase(std::next(h).base());
                break;
            }
        }
        if (list.empty()) table_.erase(it);
    }

    void Dispatch(const std::string& name, Args... args) {
        std::vector<BasicCallback<Args...>> handlers;
        {
            // Copy under the lock, call without it: another thread may be subscribing meanwhile.
            std::lock_guard lock(mutex_);
            auto it = table_.find(name);
            if (it == table_.end()) return;
            handlers = it->second;
        }
        for (const auto& handler : handlers) handler.Invoke(args...);
    }

    bool Contains(const std::string& name) {
        std::lock_guard lock(mutex_);
        return table_.count(name) != 0;
    }

    std::size_t Count(const std::string& name) {
        std::lock_guard lock(mutex_);
        auto it = table_.find(name);
        return it == table_.end() ? 0 : it->second.size();
    }

private:
    EventTable() = default;
    std::mutex mutex_;
    std::unordered_map<std::string, std::vector<BasicCallback<Args...>>> table_;
};

class EventDispacher {
public:
    static void AddListener(const std::string& eventType, const Callback& handler);
    static void RemoveListener(const std::string& eventType, const Callback& handler);
    static void Dispatch(const std::string& eventType);

    template <class T>
    static void AddListener(const std::string& eventType, const CallbackT<T>& handler) {
        EventTable<T>::Instance().Add(eventType, handler);
    }
    template <class T>
    static void RemoveListener(const std::string& eventType, const CallbackT<T>& handler) {
        EventTable<T>::Instance().Remove(eventType, handler);
    }
    /// The argument types are named, never deduced (Dispatch<std::string>("x", "y"), not a const char* table).
    template <class T>
    static void Dispatch(const std::string& eventType, std::type_identity_t<T> arg) {
        EventTable<T>::Instance().Dispatch(eventType, std::move(arg));
    }

    template <class T, class U>
    static void AddListener(const std::string& eventType, const Callback2<T, U>& handler) {
        EventTable<T, U>::Instance().Add(eventType, handler);
    }
    template <class T, class U>
    static void RemoveListener(const std::string& eventType, const Callback2<T, U>& handler) {
        EventTable<T, U>::Instance().Remove(eventType, handler);
    }
    template <class T, class U>
    static void Dispatch(const std::string& eventType, std::type_identity_t<T> a, std::type_identity_t<U> b) {
        EventTable<T, U>::Instance().Dispatch(eventType, std::move(a), std::move(b));
    }

    /// Whether `eventType` has an entry in the table of the given argument types (tests, diagnostics).
    template <class... Args>
    static bool HasEntry(const std::string& eventType) {
        return EventTable<Args...>::Instance().Contains(eventType);
    }
    template <class... Args>
    static std::size_t ListenerCount(const std::string& eventType) {
        return EventTable<Args...>::Instance().Count(eventType);
    }
};
