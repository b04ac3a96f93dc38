// Scene objects, transforms and components. Ownership: the Scene owns every GameObject; a
// GameObject owns its components. Everything else refers to them through Handle<T>.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class RectTransform;
class FieldVisitor;
class Scene;
class Collider2D;

class Component : public Object {
public:
    ~Component() override = default;
    GameObject* gameObject() const { return go_; }
    Transform* transform() const;
    virtual const char* TypeName() const = 0;
    // Declares the component's fields once: used to load templates, validate them and dump state.
    virtual void VisitFields(FieldVisitor&) {}
    template <class T> T* GetComponent() const;
    virtual bool IsBehaviour() const { return false; }

protected:
    friend class GameObject;
    friend class Scene;
    GameObject* go_ = nullptr;
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool IsBehaviour() const override { return true; }

    // Lifecycle steps, in the usual order of component engines.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter2D(Collider2D*) {}
    virtual void OnTriggerEnter(Component* /*3D collider*/) {}
    virtual void OnApplicationPause(bool) {}

    RoutineHandle StartCoroutine(Routine r);
    void StopCoroutine(RoutineHandle h);
    void StopAllCoroutines();

private:
    friend class GameObject;
    friend class Scene;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x,y: lower-left corner
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

class Transform : public Component {
public:
    static constexpr const char* kTypeName = "Transform";
    const char* TypeName() const override { return kTypeName; }
    void VisitFields(FieldVisitor& v) override;

    virtual Vec3 localPosition() const { return localPosition_; }
    virtual void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vec3 e) { localEuler_ = e; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }

    Vec3 position() const;            // world position
    void SetPosition(Vec3 world);
    Vec3 lossyScale() const;
    Affine2 LocalMatrix() const;      // local → parent, x/y only
    Affine2 LocalToWorld() const;     // local → world, x/y only
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    Transform* parent() const { return parent_; }
    void SetParent(Transform* p, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(i); }
    Transform* Find(std::string_view relativePath) const;  // "A/B/C"
    int GetSiblingIndex() const;
    void SetSiblingIndex(int i);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    Transform* root() const;
    bool IsChildOf(const Transform* t) const;

    // This transform as a rect transform, or null: layout asks it of every parent each frame,
    // which a dynamic_cast made costly.
    RectTransform* AsRect();
    const RectTransform* AsRect() const;

protected:
    bool isRect_ = false;
    Vec3 localPosition_{0, 0, 0};
    Vec3 localEuler_{0, 0, 0};
    Vec3 localScale_{1, 1, 1};

private:
    friend class GameObject;
    friend class Scene;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

// A transform laid out inside its parent's rectangle (interface elements).
class RectTransform : public Transform {
public:
    RectTransform() { isRect_ = true; }
    static constexpr const char* kTypeName = "RectTransform";
    const char* TypeName() const override { return kTypeName; }
    void VisitFields(FieldVisitor& v) override;

    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    Vec3 localPosition() const override;
    void SetLocalPosition(Vec3 p) override;
    Rect rect() const;                     // in own local space, around the pivot
    Vec2 size() const;
    Rect ParentRect() const;               // parent's rect, or an empty rect at the origin
    Vec2 AnchorReference() const;          // where anchoredPosition is measured from
    void SetSizeWithCurrentAnchors(bool horizontal, float size);
    // rect() and localPosition() inside a given parent rectangle (ParentRect() for the real one).
    Rect RectIn(const Rect& parentRect) const;
    Vec3 LocalPositionIn(const Rect& parentRect) const;

private:
    Vec2 SizeIn(const Rect& parentRect) const;
    Vec2 AnchorIn(const Rect& parentRect) const;
};

inline RectTransform* Transform::AsRect() { return isRect_ ? static_cast<RectTransform*>(this) : nullptr; }
inline const RectTransform* Transform::AsRect() const {
    return isRect_ ? static_cast<const RectTransform*>(this) : nullptr;
}

class GameObject : public Object {
public:
    GameObject(std::string name, bool rectTransform = false);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    Transform* transform() const { return transform_; }
    RectTransform* rectTransform() const { return transform_ ? transform_->AsRect() : nullptr; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);

    template <class T> T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    Component* AddComponent(std::string_view typeName);
    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    Component* GetComponentByName(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Deferred: the object and its children go at the end of the frame.
    static void Destroy(GameObject* o);
    static void Destroy(Component* c);
    bool destroyPending() const { return destroyPending_; }
    void DontDestroyOnLoad() { dontDestroyOnLoad_ = true; }
    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }

    // Path from the scene root, names joined by '/'.
    std::string Path() const;

    void AttachComponent(std::unique_ptr<Component> c);

private:
    friend class Scene;
    friend class Transform;
    void RefreshActive(bool parentActive);  // recomputes activeInHierarchy down the tree
    void SetActiveInHierarchy(bool on);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // false until the object joins the live scene
    bool live_ = false;               // joined the scene's lifecycle
    bool destroyPending_ = false;
    bool dontDestroyOnLoad_ = false;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T* Component::GetComponent() const { return go_ ? go_->GetComponent<T>() : nullptr; }

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && live_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_->children())
        if (auto* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}
template <class T> void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && live_) return;
    GetComponents(out);
    for (Transform* ch : transform_->children()) ch->gameObject()->GetComponentsInChildren(out, includeInactive);
}
template <class T> T* GameObject::GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

// Declares the type name of a component class. Use inside the class body.
#define LR_COMPONENT(T)                                                   \
public:                                                                   \
    static constexpr const char* kTypeName = #T;                          \
    const char* TypeName() const override { return kTypeName; }          \
                                                                          \
private:

}  // namespace engine
