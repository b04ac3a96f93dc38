// The one live scene: owns every object, runs the lifecycle steps and the per-frame phases.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"

namespace engine {

class Scene {
public:
    static Scene& Current();

    // A live object: its creation steps run at once (when active in the hierarchy).
    GameObject* CreateObject(std::string name, Transform* parent = nullptr, bool rectTransform = false);
    // An object outside the lifecycle until MakeLive (templates build whole trees this way).
    GameObject* CreateDormant(std::string name, bool rectTransform = false);
    // Puts a dormant tree under `parent` (or at the root) and runs its creation steps, parents first.
    void MakeLive(GameObject* root, Transform* parent, bool worldPositionStays = false);

    const std::vector<GameObject*>& Roots() const { return roots_; }
    GameObject* Find(std::string_view path) const;  // "Root/Child/Grandchild"
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* r : roots_)
            if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    // Per-frame phases, called by the host in this order.
    void RunStartPhase();
    void RunUpdatePhase();
    void RunLateUpdatePhase();
    void ProcessDestroyed();  // end of frame: deferred destruction

    void DestroyImmediate(GameObject* o);
    void DestroyImmediate(Component* c);
    void QueueDestroy(GameObject* o);
    void QueueDestroy(Component* c);

    // Calls f for every object, parents before children, roots in order.
    void ForEachObject(const std::function<void(GameObject*)>& f) const;
    void BroadcastApplicationPause(bool paused);
    void Clear();  // destroys everything at once (tests, shutdown)
    size_t ObjectCount() const { return objects_.size(); }

    // Runs a component call, logging instead of propagating a failure.
    static void Guard(const Component* c, const char* step, const std::function<void()>& f);

private:
    friend class GameObject;
    friend class Transform;
    friend class Behaviour;
    void RegisterBehaviour(Behaviour* b);
    void UnregisterBehaviour(Behaviour* b);
    void AddRoot(GameObject* o);
    void RemoveRoot(GameObject* o);
    void QueueStart(Behaviour* b);

    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Behaviour*> behaviours_;  // update order = creation order; nulls compacted later
    std::unordered_map<Behaviour*, size_t> behaviourIndex_;
    std::vector<Handle<Behaviour>> pendingStart_;
    std::vector<Handle<GameObject>> pendingDestroy_;
    std::vector<Handle<Component>> pendingComponentDestroy_;
    bool behavioursDirty_ = false;
};

}  // namespace engine
