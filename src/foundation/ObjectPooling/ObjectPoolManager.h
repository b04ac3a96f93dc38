// Switched-off copies of templates waiting for reuse, one queue per object name. A copy carries its
// template's name, so it goes back to that template's queue. Main thread only.
#pragma once
#include <deque>
#include <map>
#include <string>

#include "platform/core/Fields.h"

namespace ObjectPooling {

class ObjectPoolManager : public engine::Behaviour {
    LR_COMPONENT(ObjectPoolManager)
public:
    void VisitFields(engine::FieldVisitor& v) override;

    void SetInitialCapacity(int initialCapacity) { _initialCapacity = initialCapacity; }
    // A reused copy (switched on or off as asked) or a new one; none once the manager is gone.
    engine::GameObject* SpawnObject(engine::GameObject* template_, bool setActive = true);
    // The same, placed at a world position and rotation (Euler angles, degrees).
    engine::GameObject* SpawnObject(engine::GameObject* template_, engine::Vec3 position, engine::Vec3 rotation,
                                    bool setActive = true);
    // Switches the object off and appends it to the queue of its name; none does nothing.
    void DespawnObject(engine::GameObject* object);
    void PermanentlyDestroyObjectsOfType(engine::GameObject* template_);
    // Destroys the queued copies of that template's name, or of every name when none.
    void EmptyPool(engine::GameObject* template_ = nullptr);

    // Objects waiting under a name (tests, dumps).
    size_t QueuedCount(const std::string& name) const;
    size_t QueueNameCount() const { return _pool.size(); }

private:
    using Queue = std::deque<engine::Handle<engine::GameObject>>;
    Queue& GetQueue(const std::string& name);
    engine::GameObject* TakeFromQueue(engine::GameObject* template_);
    engine::GameObject* NewCopy(engine::GameObject* template_, bool setActive, bool makeQueue);
    bool ManagerGone() const;

    int _initialCapacity = 32;
    std::map<std::string, Queue> _pool;
};

}  // namespace ObjectPooling
