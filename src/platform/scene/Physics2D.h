// 2D colliders and point queries, held in a Box2D world. Colliders take their shape from their
// fields and their place from the object's world transform, synced before every query and step.
#pragma once
#include <vector>

#include "platform/core/Fields.h"

namespace engine {

struct ColliderBody;  // the collider's Box2D body, private to Physics2D.cpp

class Collider2D : public Behaviour {
public:
    static constexpr const char* kTypeName = "Collider2D";  // for fields that take any collider
    ~Collider2D() override;
    bool isTrigger = false;
    Vec2 offset{0, 0};
    void VisitFields(FieldVisitor& v) override;
    // True when the world point lies inside the collider.
    virtual bool OverlapPoint(Vec2 world) const = 0;
    // World-space bounding box, for broad phases.
    virtual Rect WorldBounds() const = 0;
    void OnEnable() override;
    void OnDisable() override;
    uint64_t order() const { return order_; }  // creation order: the stable query order

protected:
    bool TestWorldPoint(Vec2 world) const;  // the shared point test behind OverlapPoint

private:
    friend class Physics2D;
    friend struct ColliderBody;
    uint64_t order_ = 0;
    ColliderBody* body_ = nullptr;  // present while enabled
};

class BoxCollider2D : public Collider2D {
    LR_COMPONENT(BoxCollider2D)
public:
    Vec2 size{1, 1};
    void VisitFields(FieldVisitor& v) override;
    bool OverlapPoint(Vec2 world) const override;
    Rect WorldBounds() const override;
};

class CircleCollider2D : public Collider2D {
    LR_COMPONENT(CircleCollider2D)
public:
    float radius = 0.5f;
    void VisitFields(FieldVisitor& v) override;
    bool OverlapPoint(Vec2 world) const override;
    Rect WorldBounds() const override;
};

class PolygonCollider2D : public Collider2D {
    LR_COMPONENT(PolygonCollider2D)
public:
    std::vector<Vec2> points;
    void VisitFields(FieldVisitor& v) override;
    bool OverlapPoint(Vec2 world) const override;
    Rect WorldBounds() const override;
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;
};

struct RayQuery2D {
    Vec2 origin;
    Vec2 direction;      // zero: every collider containing the origin
    float distance = 1e30f;
    int layerMask = ~0;  // default layers: everything
};

class Physics2D {
public:
    // Every collider hit, in a stable order (newest collider first, as a finger expects the
    // topmost-created object first).
    static bool RaycastAll(const RayQuery2D& q, std::vector<RaycastHit2D>& out);
    static bool LinecastAll(Vec2 from, Vec2 to, std::vector<RaycastHit2D>& out);
    // Trigger contacts: calls OnTriggerEnter2D on both sides when two colliders, at least one
    // a trigger, begin to overlap. Run once per frame by the host.
    static void Step();
    static const std::vector<Collider2D*>& Colliders();

private:
    friend class Collider2D;
    static void Add(Collider2D* c);
    static void Remove(Collider2D* c);
    static void SyncAll();  // brings every body to its transform and fields
};

}  // namespace engine
