/*
 * Implements the object tree: activation and lifecycle calls, transforms and anchored rectangles.
 * A change of parent or active flag ends in RefreshActive, which works out each object's effective
 * state down the tree and lets SetActiveInHierarchy call Awake, OnEnable and OnDisable through
 * Scene::Guard. The flags awoken_, enableCalled_ and started_ keep those calls from repeating, and
 * objects that are not live only record their settings. World positions are not stored; they are
 * computed from the parent chain on request.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Fields.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

namespace engine {

Transform* Component::transform() const { return go_ ? go_->transform() : nullptr; }

// ---- Behaviour ----

bool Behaviour::isActiveAndEnabled() const { return enabled_ && go_ && go_->activeInHierarchy(); }

void Behaviour::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // On an inactive object only the flag changes; SetActiveInHierarchy reads it and calls
    // OnEnable when the object becomes active.
    if (!go_ || !go_->activeInHierarchy()) return;
    if (on && !enableCalled_) {
        // Set before the call, so that OnEnable can itself call SetEnabled(false) and get its
        // matching OnDisable.
        enableCalled_ = true;
        Scene::Guard(this, "OnEnable", [this] { OnEnable(); });
        if (!started_) Scene::Current().QueueStart(this);
    } else if (!on && enableCalled_) {
        enableCalled_ = false;
        Scene::Guard(this, "OnDisable", [this] { OnDisable(); });
    }
}

RoutineHandle Behaviour::StartCoroutine(Routine r) {
    // An inactive object cannot run routines, as in other component engines.
    if (!go_ || !go_->activeInHierarchy()) return {};
    // Routines are filed under the behaviour's id, which is how StopAllCoroutines and switching
    // the object off find them.
    return RoutineRunner::Start(Id(), std::move(r));
}
void Behaviour::StopCoroutine(RoutineHandle h) { RoutineRunner::Stop(h); }
void Behaviour::StopAllCoroutines() { RoutineRunner::StopAllOwnedBy(Id()); }

// ---- Transform ----

void Transform::VisitFields(FieldVisitor& v) {
    v("localPosition", localPosition_);
    v("localEulerAngles", localEuler_);
    v("localScale", localScale_);
}

Affine2 Transform::LocalMatrix() const {
    Vec3 p = localPosition();
    return Affine2::TRS({p.x, p.y}, localEuler_.z, {localScale_.x, localScale_.y});
}

Affine2 Transform::LocalToWorld() const {
    // A rect transform's place needs its parent's rectangle, which needs the grandparent's: asked
    // of each ancestor in turn that costs depth squared. Rectangles are worked out once from the
    // root down instead, by the same arithmetic, and multiplied in the same order.
    if (!parent_) return LocalMatrix();
    constexpr int kMaxDepth = 64;
    const Transform* chain[kMaxDepth];  // this first, the root last
    int n = 0;
    for (const Transform* t = this; t; t = t->parent_) {
        // Chains longer than the array are multiplied directly. The result follows the same order,
        // but each rect transform works out its ancestors' rectangles again.
        if (n == kMaxDepth) {
            Affine2 m = LocalMatrix();
            for (const Transform* u = parent_; u; u = u->parent_) m = u->LocalMatrix() * m;
            return m;
        }
        chain[n++] = t;
    }
    // Left unset but where written: filling a whole array each call cost more than it saved.
    union ParentRect {
        Rect r;
        ParentRect() {}
    } parentRects[kMaxDepth];
    Rect above;  // the rectangle of the transform above the one being visited, as ParentRect() gives it
    for (int i = n - 1; i >= 0; --i) {
        const RectTransform* rt = chain[i]->AsRect();
        if (!rt) {
            // A plain transform has no rectangle, so a rect transform below it sees an empty
            // parent, just as ParentRect() returns.
            above = Rect{};
            continue;
        }
        parentRects[i].r = above;
        above = rt->RectIn(above);
    }
    auto local = [&](int i) {
        const Transform* t = chain[i];
        const RectTransform* rt = t->AsRect();
        // parentRects[i] is read only for rect transforms, the same entries the loop above filled.
        const Vec3 p = rt ? rt->LocalPositionIn(parentRects[i].r) : t->localPosition();
        return Affine2::TRS({p.x, p.y}, t->localEuler_.z, {t->localScale_.x, t->localScale_.y});
    };
    Affine2 m = local(0);
    // Each ancestor multiplies from the left, so a point goes through this transform first and the
    // root last.
    for (int i = 1; i < n; ++i) m = local(i) * m;
    return m;
}

Vec3 Transform::position() const {
    Affine2 m = LocalToWorld();
    float z = 0;
    // Depth is a plain sum that ignores scale and rotation: local z 2 under a parent at z 3 gives
    // 5.
    for (const Transform* t = this; t; t = t->parent_) z += t->localPosition().z;
    return {m.tx, m.ty, z};
}

void Transform::SetPosition(Vec3 world) {
    Vec3 local = world;
    if (parent_) {
        // Undoes the parent's whole matrix for x and y, while z only needs the parent's depth
        // subtracted, matching position().
        Vec2 p = parent_->LocalToWorld().Inverse().Apply({world.x, world.y});
        local = {p.x, p.y, world.z - parent_->position().z};
    }
    SetLocalPosition(local);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_)
        s = {s.x * t->localScale_.x, s.y * t->localScale_.y, s.z * t->localScale_.z};
    return s;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec2 p = LocalToWorld().Apply({local.x, local.y});
    return {p.x, p.y, position().z + local.z};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec2 p = LocalToWorld().Inverse().Apply({world.x, world.y});
    return {p.x, p.y, world.z - position().z};
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    // A parent from this transform's own subtree is refused, since the cycle would make every walk
    // along parent_ endless.
    if (p == parent_ || p == this || (p && p->IsChildOf(this))) return;
    // World values must be read before the links change, as both are computed through the old
    // parent.
    Vec3 world = position();
    Vec3 worldScale = lossyScale();
    GameObject* go = gameObject();
    Scene& scene = Scene::Current();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else if (go->live_) {
        scene.RemoveRoot(go);
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    else if (go->live_) scene.AddRoot(go);
    if (worldPositionStays) {
        // SetPosition converts through parent_, so it has to come after the new link is in place.
        SetPosition(world);
        if (p) {
            Vec3 ps = p->lossyScale();
            // World scale 2 under a parent of scale 4 becomes 0.5. A parent scale of 0 cannot be
            // divided out, so the world value is kept.
            auto div = [](float a, float b) { return b != 0 ? a / b : a; };
            localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        } else {
            localScale_ = worldScale;
        }
    }
    // An object built outside the scene becomes live under a live parent, and RefreshActive then
    // wakes it if it is active.
    if (go->live_ || (p && p->gameObject()->live_)) {
        go->live_ = true;
        go->RefreshActive(!p || p->gameObject()->activeInHierarchy());
    }
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts and "." are skipped, so "a//b" equals "a/b". ".." goes up and fails above
        // the root; among children with the same name the first wins.
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        if (part == "..") next = cur->parent_;
        else
            for (Transform* c : cur->children_)
                if (c->gameObject()->name() == part) { next = c; break; }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        auto& roots = Scene::Current().Roots();
        auto it = std::find(roots.begin(), roots.end(), gameObject());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int i) {
    // The order of root objects belongs to the scene and is not changed here.
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // Clamped after the removal, so the index counts the other siblings. With three children the
    // huge index from SetAsLastSibling becomes 2, the last place.
    i = std::clamp(i, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + i, this);
}
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* t) const {
    // Starts at this transform, so a transform counts as a child of itself.
    for (const Transform* c = this; c; c = c->parent_)
        if (c == t) return true;
    return false;
}

// ---- RectTransform ----

void RectTransform::VisitFields(FieldVisitor& v) {
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("anchoredPosition", anchoredPosition);
    v("sizeDelta", sizeDelta);
    v("pivot", pivot);
    // Only z is a field here, because x and y follow from the anchors. It passes through a copy
    // that is written back after loading.
    float z = localPosition_.z;
    v("z", z);
    localPosition_.z = z;
    v("localEulerAngles", localEuler_);
    v("localScale", localScale_);
}

Rect RectTransform::ParentRect() const {
    if (const Transform* t = parent(); const RectTransform* p = t ? t->AsRect() : nullptr) return p->rect();
    return {};
}

Vec2 RectTransform::SizeIn(const Rect& pr) const {
    // Anchors 0.25 to 0.75 in a parent 200 wide, with sizeDelta 10, give 200 * 0.5 + 10 = 110.
    return {pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Vec2 RectTransform::size() const { return SizeIn(ParentRect()); }

Rect RectTransform::RectIn(const Rect& parentRect) const {
    Vec2 s = SizeIn(parentRect);
    // The pivot is the local origin: width 100 with pivot 0.5 starts at x = -50.
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Rect RectTransform::rect() const { return RectIn(ParentRect()); }

Vec2 RectTransform::AnchorIn(const Rect& pr) const {
    float ax = Lerp(anchorMin.x, anchorMax.x, pivot.x);
    float ay = Lerp(anchorMin.y, anchorMax.y, pivot.y);
    return {pr.x + pr.width * ax, pr.y + pr.height * ay};
}

Vec2 RectTransform::AnchorReference() const { return AnchorIn(ParentRect()); }

Vec3 RectTransform::LocalPositionIn(const Rect& parentRect) const {
    Vec2 a = AnchorIn(parentRect);
    return {a.x + anchoredPosition.x, a.y + anchoredPosition.y, localPosition_.z};
}

Vec3 RectTransform::localPosition() const { return LocalPositionIn(ParentRect()); }

void RectTransform::SetLocalPosition(Vec3 p) {
    // The inverse of LocalPositionIn: subtracting the anchor point leaves the offset that is
    // stored.
    Vec2 a = AnchorReference();
    anchoredPosition = {p.x - a.x, p.y - a.y};
    localPosition_.z = p.z;
}

void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float s) {
    Rect pr = ParentRect();
    // Solves SizeIn for sizeDelta. Width 150 with anchors 0 to 1 in a parent 200 wide stores 150 -
    // 200 = -50.
    if (horizontal) sizeDelta.x = s - pr.width * (anchorMax.x - anchorMin.x);
    else sizeDelta.y = s - pr.height * (anchorMax.y - anchorMin.y);
}

// ---- GameObject ----

GameObject::GameObject(std::string name, bool rectTransform) : name_(std::move(name)) {
    std::unique_ptr<Transform> t;
    if (rectTransform) t = std::make_unique<RectTransform>();
    else t = std::make_unique<Transform>();
    transform_ = t.get();
    t->go_ = this;
    // The transform goes in first, so the destructor, which removes from the back, destroys it
    // last.
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components go in reverse order, the transform last.
    while (!components_.empty()) components_.pop_back();
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    c->go_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        Scene::Current().RegisterBehaviour(b);
        if (live_ && activeInHierarchy_) {
            b->awoken_ = true;
            Scene::Guard(b, "Awake", [b] { b->Awake(); });
            // Checked again because Awake may have disabled the behaviour, switched the object off
            // or already caused OnEnable.
            if (b->enabled_ && !b->enableCalled_ && activeInHierarchy_) {
                b->enableCalled_ = true;
                Scene::Guard(b, "OnEnable", [b] { b->OnEnable(); });
                Scene::Current().QueueStart(b);
            }
        }
    }
}

Component* GameObject::AddComponent(std::string_view typeName) {
    auto c = ComponentRegistry::Create(typeName);
    if (!c) return nullptr;
    Component* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
}

Component* GameObject::GetComponentByName(std::string_view typeName) const {
    // An exact type match anywhere in the list wins over a derived component that comes earlier.
    for (auto& c : components_)
        if (c->TypeName() == typeName) return c.get();
    // Base type names find derived components (a "Button" reference finds a BaseButton).
    for (auto& c : components_)
        if (ComponentRegistry::IsA(c->TypeName(), typeName)) return c.get();
    return nullptr;
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    if (!live_) return;
    Transform* p = transform_->parent();
    RefreshActive(!p || p->gameObject()->activeInHierarchy());
}

void GameObject::RefreshActive(bool parentActive) {
    // An object waiting for destruction stays inactive, even if SetActive(true) is called on it.
    bool now = parentActive && activeSelf_ && !destroyPending_;
    if (now != activeInHierarchy_) SetActiveInHierarchy(now);
    // Copy: lifecycle steps may re-parent children.
    std::vector<Transform*> kids = transform_->children();
    for (Transform* c : kids)
        if (c->parent() == transform_) c->gameObject()->RefreshActive(activeInHierarchy_);
}

void GameObject::SetActiveInHierarchy(bool on) {
    // Set before the callbacks, so isActiveAndEnabled() already gives the new state inside them.
    activeInHierarchy_ = on;
    Handle<GameObject> self(this);
    // Walks by index and rereads the size, because a callback may add components and reallocate
    // the vector.
    for (size_t i = 0; i < components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(components_[i].get());
        if (!b) continue;
        if (on) {
            // Awake runs once, on the first activation, even for a disabled behaviour; OnEnable
            // also needs enabled_.
            if (!b->awoken_) {
                b->awoken_ = true;
                Scene::Guard(b, "Awake", [b] { b->Awake(); });
            }
            if (!self || !activeInHierarchy_) return;  // a step switched us off or destroyed us
            if (b->enabled_ && !b->enableCalled_) {
                b->enableCalled_ = true;
                Scene::Guard(b, "OnEnable", [b] { b->OnEnable(); });
                if (!b->started_) Scene::Current().QueueStart(b);
            }
        } else {
            // Switching the object off ends its routines. SetEnabled(false) alone does not stop
            // them.
            RoutineRunner::StopAllOwnedBy(b->Id());
            if (b->enableCalled_) {
                b->enableCalled_ = false;
                Scene::Guard(b, "OnDisable", [b] { b->OnDisable(); });
            }
        }
        if (!self) return;
    }
}

void GameObject::Destroy(GameObject* o) {
    if (o) Scene::Current().QueueDestroy(o);
}
void GameObject::Destroy(Component* c) {
    if (c) Scene::Current().QueueDestroy(c);
}

std::string GameObject::Path() const {
    std::string p = name_;
    // Includes the root's own name, as in "Canvas/Panel/Icon", whereas Find on that root would
    // take "Panel/Icon".
    for (Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject()->name() + "/" + p;
    return p;
}

}  // namespace engine
