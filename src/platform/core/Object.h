// Checked handles: every engine object registers in a generational table, so a handle to a
// destroyed object reads as none instead of dangling.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class Object;

struct ObjectId {
    uint32_t index = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return index != 0; }
};

class ObjectTable {
public:
    static ObjectId Register(Object* o);
    static void Unregister(ObjectId id);
    static Object* Lookup(ObjectId id) {
        auto& s = Slots();
        if (id.index == 0 || id.index >= s.size()) return nullptr;
        const Slot& slot = s[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    static size_t LiveCount();

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& Slots();
    static std::vector<uint32_t>& FreeList();
};

// Base of everything a handle can point at (game objects, components, data assets).
class Object {
public:
    Object() : id_(ObjectTable::Register(this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { ObjectTable::Unregister(id_); }
    ObjectId Id() const { return id_; }

private:
    ObjectId id_;
};

// Thrown when game code dereferences a handle whose target is gone; the engine catches it around
// every component call and logs it, so a missing reference degrades instead of crashing.
struct MissingReferenceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) : id_(p ? static_cast<const Object*>(p)->Id() : ObjectId{}) {}
    T* Get() const { return static_cast<T*>(ObjectTable::Lookup(id_)); }
    T* operator->() const {
        T* p = Get();
        if (!p) throw MissingReferenceError("reference to a missing or destroyed object");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

private:
    ObjectId id_;
};

}  // namespace engine
