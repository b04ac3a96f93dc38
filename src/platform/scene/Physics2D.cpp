#include "platform/scene/Physics2D.h"

#include <algorithm>
#include <set>

#include "platform/core/Scene.h"

namespace engine {

static std::vector<Collider2D*>& List() {
    static std::vector<Collider2D*> list;
    return list;
}
static uint64_t g_nextOrder = 1;

const std::vector<Collider2D*>& Physics2D::Colliders() { return List(); }
void Physics2D::Add(Collider2D* c) {
    if (std::find(List().begin(), List().end(), c) == List().end()) List().push_back(c);
}
void Physics2D::Remove(Collider2D* c) { List().erase(std::remove(List().begin(), List().end(), c), List().end()); }

void Collider2D::VisitFields(FieldVisitor& v) {
    v("isTrigger", isTrigger);
    v("offset", offset);
}
void Collider2D::OnEnable() {
    if (!order_) order_ = g_nextOrder++;
    Physics2D::Add(this);
}
void Collider2D::OnDisable() { Physics2D::Remove(this); }

void BoxCollider2D::VisitFields(FieldVisitor& v) {
    Collider2D::VisitFields(v);
    v("size", size);
}
bool BoxCollider2D::OverlapPoint(Vec2 world) const {
    Vec2 local = transform()->LocalToWorld().Inverse().Apply(world);
    Vec2 d = local - offset;
    return std::abs(d.x) <= size.x * 0.5f && std::abs(d.y) <= size.y * 0.5f;
}
Rect BoxCollider2D::WorldBounds() const {
    Affine2 m = transform()->LocalToWorld();
    Vec2 c[4] = {m.Apply(offset + Vec2{-size.x / 2, -size.y / 2}), m.Apply(offset + Vec2{size.x / 2, -size.y / 2}),
                 m.Apply(offset + Vec2{size.x / 2, size.y / 2}), m.Apply(offset + Vec2{-size.x / 2, size.y / 2})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

void CircleCollider2D::VisitFields(FieldVisitor& v) {
    Collider2D::VisitFields(v);
    v("radius", radius);
}
bool CircleCollider2D::OverlapPoint(Vec2 world) const {
    Vec2 local = transform()->LocalToWorld().Inverse().Apply(world);
    Vec2 d = local - offset;
    return d.x * d.x + d.y * d.y <= radius * radius;
}
Rect CircleCollider2D::WorldBounds() const {
    Affine2 m = transform()->LocalToWorld();
    Vec2 c = m.Apply(offset);
    float s = std::max(std::abs(m.a) + std::abs(m.c), std::abs(m.b) + std::abs(m.d)) * radius;
    return {c.x - s, c.y - s, 2 * s, 2 * s};
}

void PolygonCollider2D::VisitFields(FieldVisitor& v) {
    Collider2D::VisitFields(v);
    v("points", points);
}
bool PolygonCollider2D::OverlapPoint(Vec2 world) const {
    Vec2 p = transform()->LocalToWorld().Inverse().Apply(world) - offset;
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vec2& a = points[i];
        const Vec2& b = points[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}
Rect PolygonCollider2D::WorldBounds() const {
    if (points.empty()) return {};
    Affine2 m = transform()->LocalToWorld();
    Vec2 f = m.Apply(points[0] + offset);
    float x0 = f.x, x1 = f.x, y0 = f.y, y1 = f.y;
    for (auto& q : points) {
        Vec2 w = m.Apply(q + offset);
        x0 = std::min(x0, w.x), x1 = std::max(x1, w.x), y0 = std::min(y0, w.y), y1 = std::max(y1, w.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Physics2D::RaycastAll(const RayQuery2D& q, std::vector<RaycastHit2D>& out) {
    out.clear();
    bool isPoint = q.direction.x == 0 && q.direction.y == 0;
    for (Collider2D* c : List()) {
        if (!c->isActiveAndEnabled()) continue;
        if (!((q.layerMask >> (c->gameObject()->layer() & 31)) & 1)) continue;
        if (isPoint) {
            if (c->OverlapPoint(q.origin)) out.push_back({c, q.origin});
        } else {
            // March along the ray; queries here are short and rare (press and release frames).
            float len = std::min(q.distance, 1000.0f);
            Vec2 d = q.direction * (1.0f / q.direction.Length());
            for (float t = 0; t <= len; t += 0.01f)
                if (c->OverlapPoint(q.origin + d * t)) {
                    out.push_back({c, q.origin + d * t});
                    break;
                }
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        return a.collider->order() > b.collider->order();
    });
    return !out.empty();
}

bool Physics2D::LinecastAll(Vec2 from, Vec2 to, std::vector<RaycastHit2D>& out) {
    Vec2 d = to - from;
    RayQuery2D q{from, d, d.Length()};
    return RaycastAll(q, out);
}

void Physics2D::Step() {
    static std::set<std::pair<Collider2D*, Collider2D*>> touching;
    std::set<std::pair<Collider2D*, Collider2D*>> now;
    auto& l = List();
    for (size_t i = 0; i < l.size(); ++i)
        for (size_t j = i + 1; j < l.size(); ++j) {
            Collider2D* a = l[i];
            Collider2D* b = l[j];
            if (!a->isTrigger && !b->isTrigger) continue;
            Rect ra = a->WorldBounds(), rb = b->WorldBounds();
            bool overlap = ra.x <= rb.x + rb.width && rb.x <= ra.x + ra.width && ra.y <= rb.y + rb.height && rb.y <= ra.y + ra.height;
            if (overlap) now.insert({std::min(a, b), std::max(a, b)});
        }
    std::vector<std::pair<Handle<Collider2D>, Handle<Collider2D>>> entered;
    for (auto& p : now)
        if (!touching.count(p)) entered.push_back({Handle<Collider2D>(p.first), Handle<Collider2D>(p.second)});
    touching = now;
    for (auto& [ha, hb] : entered) {
        auto notify = [](Collider2D* self, Collider2D* other) {
            for (auto& c : self->gameObject()->components())
                if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled())
                    Scene::Guard(b, "OnTriggerEnter2D", [b, other] { b->OnTriggerEnter2D(other); });
        };
        if (ha && hb) notify(ha.Get(), hb.Get());
        if (ha && hb) notify(hb.Get(), ha.Get());
    }
}

LR_REGISTER_COMPONENT(BoxCollider2D, Collider2D);
LR_REGISTER_COMPONENT(CircleCollider2D, Collider2D);
LR_REGISTER_COMPONENT(PolygonCollider2D, Collider2D);

}  // namespace engine
