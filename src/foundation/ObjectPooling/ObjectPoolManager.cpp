/*
 * Hands out copies of template objects and takes them back for reuse, so a new copy is cloned only
 * when no live one is queued. Spawning pops the front of the queue for the template's name, runs
 * the retrieval hooks and then sets the active state. Despawning switches the object off, runs the
 * return hooks and appends it to the queue of its own name. The two directions meet only through
 * that name, so a copy renamed while in use goes back to a different queue.
 */
#include "foundation/ObjectPooling/ObjectPoolManager.h"

#include "foundation/ObjectPooling/IDespawnedPoolObject.h"
#include "foundation/ObjectPooling/IRetrievedPoolObject.h"
#include "platform/device/Log.h"
#include "platform/core/Template.h"

using namespace engine;

namespace ObjectPooling {

void ObjectPoolManager::VisitFields(FieldVisitor& v) {
    v("_initialCapacity", _initialCapacity);
    if (v.Dumping()) {
        std::vector<std::string> pool;  // "name:count"
        for (auto& [name, q] : _pool) pool.push_back(name + ":" + std::to_string(q.size()));
        v.Runtime("_pool", pool);
    }
}

// Counts as gone while destruction is still pending, so nothing is spawned during teardown.
bool ObjectPoolManager::ManagerGone() const { return !gameObject() || gameObject()->destroyPending(); }

ObjectPoolManager::Queue& ObjectPoolManager::GetQueue(const std::string& name) {
    // A deque grows in blocks; _initialCapacity has nothing to reserve.
    return _pool[name];
}

size_t ObjectPoolManager::QueuedCount(const std::string& name) const {
    auto it = _pool.find(name);
    return it == _pool.end() ? 0 : it->second.size();
}

GameObject* ObjectPoolManager::TakeFromQueue(GameObject* template_) {
    // Looks the name up with find, since GetQueue would add an empty queue for a name never
    // pooled.
    auto it = _pool.find(template_->name());
    if (it == _pool.end()) return nullptr;
    Queue& q = it->second;
    while (!q.empty()) {
        Handle<GameObject> h = q.front();
        q.pop_front();
        GameObject* o = h.Get();
        if (!o || o->destroyPending()) {
            // Destroyed by other code while queued: skip it rather than hand out a dead object.
            Log::Warning("ObjectPoolManager: a destroyed '" + template_->name() + "' was dequeued from the pool");
            continue;
        }
        // The hooks run before the callers set the position and active state, so a hook that
        // changes either is overridden.
        for (auto& c : o->components())
            if (auto* hook = dynamic_cast<IRetrievedPoolObject*>(c.get())) hook->RetrievedFromPool(template_);
        return o;
    }
    return nullptr;
}

GameObject* ObjectPoolManager::NewCopy(GameObject* template_, bool setActive, bool makeQueue) {
    if (makeQueue) GetQueue(template_->name());
    GameObject* copy = Templates::Clone(template_, nullptr);
    if (!copy) return nullptr;
    copy->DontDestroyOnLoad();
    copy->SetActive(setActive);
    // DespawnObject files the copy under this name, so it must equal the template's for
    // TakeFromQueue to find it again.
    copy->SetName(template_->name());
    return copy;
}

GameObject* ObjectPoolManager::SpawnObject(GameObject* template_, bool setActive) {
    if (ManagerGone() || !template_) return nullptr;
    GameObject* o = TakeFromQueue(template_);
    if (!o) return NewCopy(template_, setActive, true);
    o->SetActive(setActive);
    return o;
}

GameObject* ObjectPoolManager::SpawnObject(GameObject* template_, Vec3 position, Vec3 rotation, bool setActive) {
    if (ManagerGone() || !template_) return nullptr;
    GameObject* o = TakeFromQueue(template_);
    if (!o) {
        // Created switched off, so the copy is placed before it is switched on below. Its queue
        // appears at the first despawn.
        o = NewCopy(template_, false, false);
        if (!o) return nullptr;
    }
    o->transform()->SetPosition(position);
    o->transform()->SetLocalEulerAngles(rotation);
    o->SetActive(setActive);
    return o;
}

void ObjectPoolManager::DespawnObject(GameObject* object) {
    if (!object) return;
    object->SetActive(false);
    for (auto& c : object->components())
        if (auto* hook = dynamic_cast<IDespawnedPoolObject*>(c.get())) hook->ReturnedToPool();
    GetQueue(object->name()).push_back(Handle<GameObject>(object));
}

void ObjectPoolManager::PermanentlyDestroyObjectsOfType(GameObject* template_) {
    if (ManagerGone() || !template_) return;
    Queue& q = GetQueue(template_->name());
    while (!q.empty()) {
        GameObject* o = q.front().Get();
        q.pop_front();
        // The handle is empty when the object was destroyed while it waited.
        if (!o) continue;
        if (o->activeSelf()) o->SetActive(false);
        GameObject::Destroy(o);
    }
}

void ObjectPoolManager::EmptyPool(GameObject* template_) {
    if (ManagerGone()) return;
    auto drain = [](Queue& q) {
        for (auto& h : q)
            if (GameObject* o = h.Get()) GameObject::Destroy(o);
        q.clear();
    };
    if (template_) {
        auto it = _pool.find(template_->name());
        if (it != _pool.end()) drain(it->second);
        return;
    }
    // Here the names go too and QueueNameCount drops to 0; the single-template branch keeps its
    // emptied queue.
    for (auto& [name, q] : _pool) drain(q);
    _pool.clear();
}

LR_REGISTER_COMPONENT(ObjectPoolManager, Behaviour);

}  // namespace ObjectPooling
