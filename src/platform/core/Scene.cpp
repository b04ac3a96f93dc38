/*
 * Keeps the scene's objects alive and drives them from creation through per-frame steps to
 * destruction. Every object is owned by objects_ from CreateDormant on, and MakeLive places it
 * under a parent or in roots_ and triggers its creation steps. Behaviours sit in one flat list
 * that the update phases walk by index, so removal only blanks a slot and ProcessDestroyed closes
 * the gaps later. Component callbacks may create or destroy objects at almost any point, which is
 * why pending work is held in handles and looked up again before use.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/device/Log.h"

namespace engine {

Scene& Scene::Current() {
    static Scene scene;
    return scene;
}

// Catches only exceptions derived from std::exception; anything else still reaches the caller. A
// null component, or one without an object, is reported as "?".
void Scene::Guard(const Component* c, const char* step, const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string(c ? c->TypeName() : "?") + "." + step + " failed on '" +
                   (c && c->gameObject() ? c->gameObject()->Path() : std::string("?")) + "': " + e.what());
    }
}

// The new object is in objects_ but not in roots_, so Find and ForEachObject do not reach it until
// MakeLive.
GameObject* Scene::CreateDormant(std::string name, bool rectTransform) {
    auto o = std::make_unique<GameObject>(std::move(name), rectTransform);
    GameObject* raw = o.get();
    objects_.emplace(raw, std::move(o));
    return raw;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent, bool rectTransform) {
    GameObject* o = CreateDormant(std::move(name), rectTransform);
    MakeLive(o, parent);
    return o;
}

void Scene::MakeLive(GameObject* root, Transform* parent, bool worldPositionStays) {
    // Mark the whole tree live first, so creation steps see a complete tree.
    std::function<void(GameObject*)> mark = [&](GameObject* o) {
        o->live_ = true;
        for (Transform* c : o->transform()->children()) mark(c->gameObject());
    };
    mark(root);
    if (parent) {
        root->transform()->SetParent(parent, worldPositionStays);  // runs the creation steps
    } else {
        // Listed as a root before activation, so creation steps can already find the object by
        // path.
        AddRoot(root);
        root->RefreshActive(true);
    }
}

void Scene::AddRoot(GameObject* o) {
    if (std::find(roots_.begin(), roots_.end(), o) == roots_.end()) roots_.push_back(o);
}
void Scene::RemoveRoot(GameObject* o) { roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end()); }

// For "A/B/C" the head is "A" and the rest "B/C". When several roots are named "A", the search
// goes on to the next one if the first has no such descendant; a path without a slash returns the
// first match.
GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (GameObject* r : roots_) {
        if (r->name() != head) continue;
        if (slash == std::string_view::npos) return r;
        if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

void Scene::RegisterBehaviour(Behaviour* b) {
    behaviourIndex_[b] = behaviours_.size();
    behaviours_.push_back(b);
}

// Blanks the slot instead of erasing it, because an update phase may be walking the list and
// erasing would shift later behaviours under its index. A second call finds no index entry and
// does nothing.
void Scene::UnregisterBehaviour(Behaviour* b) {
    auto it = behaviourIndex_.find(b);
    if (it == behaviourIndex_.end()) return;
    behaviours_[it->second] = nullptr;
    behaviourIndex_.erase(it);
    behavioursDirty_ = true;
}

void Scene::QueueStart(Behaviour* b) { pendingStart_.push_back(Handle<Behaviour>(b)); }

// Walks by index because a Start may append to pendingStart_ and move its storage. An entry that
// is inactive or disabled now is dropped by the final clear and needs a new QueueStart to be
// started.
void Scene::RunStartPhase() {
    // Starts queued by other starts run in the same phase.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Behaviour* b = pendingStart_[i].Get();
        if (!b || b->started_ || !b->isActiveAndEnabled()) continue;
        // Set before the call, so a Start that throws is not retried and a duplicate queue entry
        // is skipped.
        b->started_ = true;
        Guard(b, "Start", [b] { b->Start(); });
    }
    pendingStart_.clear();
}

void Scene::RunUpdatePhase() {
    // The count is fixed up front: behaviours registered during the pass are not visited in it.
    // Slots are read afresh by index since registration can reallocate the list.
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || !b->started_ || !b->isActiveAndEnabled()) continue;
        try {
            b->Update();
        } catch (const std::exception& e) {
            Log::Error(std::string(b->TypeName()) + ".Update failed on '" + b->gameObject()->Path() + "': " + e.what());
        }
    }
}

void Scene::RunLateUpdatePhase() {
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || !b->started_ || !b->isActiveAndEnabled()) continue;
        try {
            b->LateUpdate();
        } catch (const std::exception& e) {
            Log::Error(std::string(b->TypeName()) + ".LateUpdate failed on '" + b->gameObject()->Path() + "': " + e.what());
        }
    }
}

// destroyPending_ is set by DestroyImmediate, not here, so an object can be queued twice; the
// second handle yields null once the first has been processed.
void Scene::QueueDestroy(GameObject* o) {
    if (!o || o->destroyPending_) return;
    pendingDestroy_.push_back(Handle<GameObject>(o));
}
void Scene::QueueDestroy(Component* c) {
    if (c) pendingComponentDestroy_.push_back(Handle<Component>(c));
}

// Order matters: routines stop first, then OnDisable, then OnDestroy, and only then is the
// component unregistered and freed. OnDisable runs only if enabling was reported, and OnDestroy
// only if the behaviour was awoken.
void Scene::DestroyImmediate(Component* c) {
    if (!c || dynamic_cast<Transform*>(c)) return;  // the transform goes with its object
    GameObject* go = c->gameObject();
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        RoutineRunner::StopAllOwnedBy(b->Id());
        if (b->enableCalled_) {
            b->enableCalled_ = false;
            Guard(b, "OnDisable", [b] { b->OnDisable(); });
        }
        if (b->awoken_) Guard(b, "OnDestroy", [b] { b->OnDestroy(); });
        UnregisterBehaviour(b);
    }
    auto& comps = go->components_;
    // Searched after the callbacks, so an iterator cannot be left stale by changes they make to
    // the component list.
    auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
    if (it != comps.end()) comps.erase(it);
}

void Scene::DestroyImmediate(GameObject* o) {
    // The map lookup uses the pointer only as a key, so an object that has already been freed is
    // rejected without being read.
    if (!o || !objects_.count(o)) return;
    // Callbacks below may destroy this same object; the handle then turns null and the call stops.
    Handle<GameObject> self(o);
    if (o->activeInHierarchy_) {
        o->destroyPending_ = true;
        o->RefreshActive(false);  // switch-off steps, children included
    }
    if (!self) return;
    // Destruction steps, parents first.
    std::vector<GameObject*> tree;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        tree.push_back(g);
        for (Transform* c : g->transform()->children()) collect(c->gameObject());
    };
    collect(o);
    for (GameObject* g : tree)
        for (auto& c : g->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                RoutineRunner::StopAllOwnedBy(b->Id());
                if (b->awoken_) Guard(b, "OnDestroy", [b] { b->OnDestroy(); });
            }
    if (!self) return;
    // Detach from the tree, then free children before parents.
    if (Transform* p = o->transform()->parent()) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), o->transform()), sib.end());
        o->transform()->parent_ = nullptr;
    } else {
        RemoveRoot(o);
    }
    // The list is parents first, so walking it backwards frees children first: root, a, a1, b is
    // freed as b, a1, a, root.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* g = *it;
        for (auto& c : g->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) UnregisterBehaviour(b);
        auto found = objects_.find(g);
        if (found != objects_.end()) {
            // Taken out of the map before it is freed, so objects_ no longer lists the object
            // while its destructor runs.
            std::unique_ptr<GameObject> owned = std::move(found->second);
            objects_.erase(found);
            owned.reset();
        }
    }
}

// Each batch is moved out before it is walked, since destruction callbacks may queue more; the
// loops repeat until nothing is left. Components go first, so a component queued while objects are
// being destroyed waits for the next call.
void Scene::ProcessDestroyed() {
    while (!pendingComponentDestroy_.empty()) {
        auto list = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (auto& h : list)
            if (Component* c = h.Get()) DestroyImmediate(c);
    }
    while (!pendingDestroy_.empty()) {
        auto list = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& h : list)
            if (GameObject* o = h.Get()) DestroyImmediate(o);
    }
    // Closing gaps changes positions, so the index is rebuilt: A, null, C becomes A, C and C moves
    // from 2 to 1. This must not happen while an update phase is walking the list.
    if (behavioursDirty_) {
        behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
        behaviourIndex_.clear();
        for (size_t i = 0; i < behaviours_.size(); ++i) behaviourIndex_[behaviours_[i]] = i;
        behavioursDirty_ = false;
    }
}

// The callback must not add or remove roots, because roots_ is iterated directly.
void Scene::ForEachObject(const std::function<void(GameObject*)>& f) const {
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        f(o);
        for (Transform* c : o->transform()->children()) walk(c->gameObject());
    };
    for (GameObject* r : roots_) walk(r);
}

void Scene::BroadcastApplicationPause(bool paused) {
    // Does not test started_, so an enabled behaviour still waiting for its Start is told as well.
    for (Behaviour* b : behaviours_)
        if (b && b->isActiveAndEnabled()) Guard(b, "OnApplicationPause", [b, paused] { b->OnApplicationPause(paused); });
}

void Scene::Clear() {
    // Walks a copy because DestroyImmediate edits roots_; a root already destroyed by an earlier
    // callback is rejected there.
    auto roots = roots_;
    for (GameObject* r : roots) DestroyImmediate(r);
    // Dormant objects never made live.
    while (!objects_.empty()) DestroyImmediate(objects_.begin()->first);
    pendingStart_.clear();
    pendingDestroy_.clear();
    pendingComponentDestroy_.clear();
    behaviours_.clear();
    behaviourIndex_.clear();
}

}  // namespace engine
