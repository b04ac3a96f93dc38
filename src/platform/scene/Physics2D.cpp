#include "platform/scene/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "platform/core/Scene.h"

namespace engine {

// ---- the world ----------------------------------------------------------------------------

// Never freed: colliders of a scene torn down at exit still remove their bodies from it.
static b2World& World() {
    static b2World* world = new b2World(b2Vec2(0.0f, 0.0f));
    return *world;
}

static std::vector<Collider2D*>& List() {
    static std::vector<Collider2D*> list;
    return list;
}
static uint64_t g_nextOrder = 1;

static b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
static float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// What a collider's fixtures were built from; a change of any of it rebuilds them.
struct ShapeDesc {
    int kind = 0;  // 1 box, 2 circle, 3 polygon
    Vec2 offset, size;
    float radius = 0;
    std::vector<Vec2> points;
    float sa = 0, sb = 0, sc = 0, sd = 0;  // the transform's linear part with its rotation taken out
    bool operator==(const ShapeDesc& o) const {
        return kind == o.kind && offset == o.offset && size == o.size && radius == o.radius && points == o.points &&
               sa == o.sa && sb == o.sb && sc == o.sc && sd == o.sd;
    }
};

// Shapes in body space: the body carries the world position and rotation, the shapes carry scale
// (and the shear a rotated parent of a non-uniformly scaled child gives).
struct ShapeSet {
    b2Transform xf;
    std::vector<b2PolygonShape> polygons;
    std::optional<b2CircleShape> circle;
};

// Box2D welds points closer than half a slop and cannot hold a shape without area; such an
// outline (a collider folded to scale 0, a sliver) gets no fixture rather than a wrong one.
static bool AddConvex(const std::vector<Vec2>& pts, std::vector<b2PolygonShape>& out) {
    std::vector<b2Vec2> kept;
    const float weld = 0.5f * b2_linearSlop;
    for (Vec2 p : pts) {
        bool unique = std::none_of(kept.begin(), kept.end(), [&](const b2Vec2& k) {
            return b2DistanceSquared(k, ToB2(p)) < weld * weld;
        });
        if (unique) kept.push_back(ToB2(p));
    }
    if (kept.size() < 3 || kept.size() > b2_maxPolygonVertices) return false;
    float area2 = 0;
    for (size_t i = 0; i < kept.size(); ++i) area2 += b2Cross(kept[i], kept[(i + 1) % kept.size()]);
    if (std::abs(area2) < 1e-5f) return false;  // Box2D asserts on slivers
    b2PolygonShape s;
    s.Set(kept.data(), static_cast<int32>(kept.size()));
    s.m_radius = 0;  // no skin: overlaps mean real overlaps, as the point test means
    out.push_back(s);
    return true;
}

static bool IsConvex(const std::vector<Vec2>& p) {
    int sign = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        float c = Cross(p[(i + 1) % p.size()] - p[i], p[(i + 2) % p.size()] - p[(i + 1) % p.size()]);
        if (c == 0) continue;
        int s = c > 0 ? 1 : -1;
        if (sign && s != sign) return false;
        sign = s;
    }
    return true;
}

static bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

// Ear clipping of a simple outline into triangles.
static std::vector<std::vector<Vec2>> Triangulate(std::vector<Vec2> p) {
    float area2 = 0;
    for (size_t i = 0; i < p.size(); ++i) area2 += Cross(p[i], p[(i + 1) % p.size()]);
    if (area2 < 0) std::reverse(p.begin(), p.end());
    std::vector<std::vector<Vec2>> tris;
    std::vector<size_t> idx(p.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    while (idx.size() > 3) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            size_t ip = idx[(i + idx.size() - 1) % idx.size()], ic = idx[i], in = idx[(i + 1) % idx.size()];
            Vec2 a = p[ip], b = p[ic], c = p[in];
            float turn = Cross(b - a, c - b);
            if (turn < 0) continue;  // reflex corner
            if (turn == 0) {         // collinear corner: drop it, it adds nothing
                idx.erase(idx.begin() + i);
                clipped = true;
                break;
            }
            bool empty = true;
            for (size_t j : idx)
                if (j != ip && j != ic && j != in && !(p[j] == a) && !(p[j] == b) && !(p[j] == c) &&
                    InTriangle(p[j], a, b, c)) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            tris.push_back({a, b, c});
            idx.erase(idx.begin() + i);
            clipped = true;
            break;
        }
        if (!clipped) break;  // self-crossing outline: keep what was clipped so far
    }
    if (idx.size() == 3) tris.push_back({p[idx[0]], p[idx[1]], p[idx[2]]});
    return tris;
}

static ShapeDesc Describe(const Collider2D* c, const Affine2& m) {
    ShapeDesc d;
    d.offset = c->offset;
    if (auto* box = dynamic_cast<const BoxCollider2D*>(c)) {
        d.kind = 1;
        d.size = box->size;
    } else if (auto* circle = dynamic_cast<const CircleCollider2D*>(c)) {
        d.kind = 2;
        d.radius = circle->radius;
    } else if (auto* poly = dynamic_cast<const PolygonCollider2D*>(c)) {
        d.kind = 3;
        d.points = poly->points;
    }
    // m's linear part = R(angle) * S; the body takes R, the shapes take S.
    float angle = std::atan2(m.b, m.a);
    float cs = std::cos(angle), sn = std::sin(angle);
    d.sa = cs * m.a + sn * m.b;
    d.sb = -sn * m.a + cs * m.b;
    d.sc = cs * m.c + sn * m.d;
    d.sd = -sn * m.c + cs * m.d;
    return d;
}

static float AngleOf(const Affine2& m) { return std::atan2(m.b, m.a); }

static ShapeSet BuildShapes(const ShapeDesc& d, const Affine2& m) {
    ShapeSet set;
    set.xf.Set(b2Vec2(m.tx, m.ty), AngleOf(m));
    auto S = [&](Vec2 p) { return Vec2{d.sa * p.x + d.sc * p.y, d.sb * p.x + d.sd * p.y}; };
    if (d.kind == 1) {
        if (d.size.x < 0 || d.size.y < 0) return set;
        Vec2 h = d.size * 0.5f;
        AddConvex({S(d.offset + Vec2{-h.x, -h.y}), S(d.offset + Vec2{h.x, -h.y}), S(d.offset + Vec2{h.x, h.y}),
                   S(d.offset + Vec2{-h.x, h.y})},
                  set.polygons);
    } else if (d.kind == 2) {
        if (d.radius < 0) return set;
        b2CircleShape c;
        c.m_p = ToB2(S(d.offset));
        // Under uneven scale a circle stays a circle, sized by the larger axis.
        float sx = std::sqrt(d.sa * d.sa + d.sb * d.sb), sy = std::sqrt(d.sc * d.sc + d.sd * d.sd);
        c.m_radius = d.radius * std::max(sx, sy);
        set.circle = c;
    } else if (d.kind == 3 && d.points.size() >= 3) {
        std::vector<Vec2> pts;
        for (Vec2 p : d.points) pts.push_back(S(p + d.offset));
        if (pts.size() <= b2_maxPolygonVertices && IsConvex(pts) && AddConvex(pts, set.polygons)) return set;
        for (auto& tri : Triangulate(pts)) AddConvex(tri, set.polygons);
    }
    return set;
}

static bool TestPoint(const ShapeSet& s, Vec2 world) {
    b2Vec2 p = ToB2(world);
    if (s.circle && s.circle->TestPoint(s.xf, p)) return true;
    return std::any_of(s.polygons.begin(), s.polygons.end(),
                       [&](const b2PolygonShape& poly) { return poly.TestPoint(s.xf, p); });
}

// ---- bodies -------------------------------------------------------------------------------

struct ColliderBody {
    b2Body* body = nullptr;
    Affine2 matrix;
    ShapeDesc desc;

    explicit ColliderBody(Collider2D* c) {
        b2BodyDef def;
        // Static bodies: nothing is simulated here, and trigger overlaps are tested directly
        // (Box2D makes no contacts between non-dynamic bodies).
        def.type = b2_staticBody;
        def.userData.pointer = reinterpret_cast<uintptr_t>(c);
        body = World().CreateBody(&def);
        Rebuild(c, c->transform()->LocalToWorld(), true);
    }
    ~ColliderBody() { World().DestroyBody(body); }

    // Cheap when nothing moved: one matrix and a field comparison.
    void Sync(const Collider2D* c) { Rebuild(c, c->transform()->LocalToWorld(), false); }

    void Rebuild(const Collider2D* c, const Affine2& m, bool force) {
        bool moved = force || m.a != matrix.a || m.b != matrix.b || m.c != matrix.c || m.d != matrix.d ||
                     m.tx != matrix.tx || m.ty != matrix.ty;
        if (!moved && c->offset == desc.offset && SameFields(c)) return;
        ShapeDesc d = Describe(c, m);
        matrix = m;
        if (!force && d == desc) {
            body->SetTransform(b2Vec2(m.tx, m.ty), AngleOf(m));
            return;
        }
        desc = std::move(d);
        while (b2Fixture* f = body->GetFixtureList()) body->DestroyFixture(f);
        body->SetTransform(b2Vec2(m.tx, m.ty), AngleOf(m));
        ShapeSet set = BuildShapes(desc, m);
        b2FixtureDef fd;
        fd.isSensor = true;
        if (set.circle) {
            fd.shape = &*set.circle;
            body->CreateFixture(&fd);
        }
        for (auto& p : set.polygons) {
            fd.shape = &p;
            body->CreateFixture(&fd);
        }
    }

    // The kind never changes for a collider, so the cast can trust it.
    bool SameFields(const Collider2D* c) const {
        switch (desc.kind) {
            case 1: return static_cast<const BoxCollider2D*>(c)->size == desc.size;
            case 2: return static_cast<const CircleCollider2D*>(c)->radius == desc.radius;
            case 3: return static_cast<const PolygonCollider2D*>(c)->points == desc.points;
            default: return true;
        }
    }

    bool TestPoint(Vec2 world) const {
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            if (f->TestPoint(ToB2(world))) return true;
        return false;
    }
};

void Physics2D::SyncAll() {
    for (Collider2D* c : List())
        if (c->body_) c->body_->Sync(c);
    // The broad phase keeps a list of moved proxies that only pair-finding empties; the world is
    // never stepped, so empty it here or it grows with every move (pairs of static bodies make no
    // contacts, so this is cheap).
    const_cast<b2ContactManager&>(World().GetContactManager()).FindNewContacts();
}

static Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Body*>(f->GetBody())->GetUserData().pointer);
}

template <class F> struct QueryFn : b2QueryCallback {
    F f;
    explicit QueryFn(F fn) : f(std::move(fn)) {}
    bool ReportFixture(b2Fixture* fixture) override { return f(fixture); }
};
template <class F> static void QueryAABB(const b2AABB& box, F f) {
    QueryFn<F> cb(std::move(f));
    World().QueryAABB(&cb, box);
}

// ---- colliders ----------------------------------------------------------------------------

const std::vector<Collider2D*>& Physics2D::Colliders() { return List(); }
void Physics2D::Add(Collider2D* c) {
    if (std::find(List().begin(), List().end(), c) == List().end()) List().push_back(c);
    if (!c->body_) c->body_ = new ColliderBody(c);
}
void Physics2D::Remove(Collider2D* c) {
    List().erase(std::remove(List().begin(), List().end(), c), List().end());
    delete c->body_;
    c->body_ = nullptr;
}

Collider2D::~Collider2D() { Physics2D::Remove(this); }

void Collider2D::VisitFields(FieldVisitor& v) {
    v("isTrigger", isTrigger);
    v("offset", offset);
}
void Collider2D::OnEnable() {
    if (!order_) order_ = g_nextOrder++;
    Physics2D::Add(this);
}
void Collider2D::OnDisable() { Physics2D::Remove(this); }

// Enabled colliders answer from their body; others (not in the world) from shapes built on the spot.
bool Collider2D::TestWorldPoint(Vec2 world) const {
    if (body_) {
        body_->Sync(this);
        return body_->TestPoint(world);
    }
    Affine2 m = transform()->LocalToWorld();
    return TestPoint(BuildShapes(Describe(this, m), m), world);
}

void BoxCollider2D::VisitFields(FieldVisitor& v) {
    Collider2D::VisitFields(v);
    v("size", size);
}
bool BoxCollider2D::OverlapPoint(Vec2 world) const { return TestWorldPoint(world); }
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
bool CircleCollider2D::OverlapPoint(Vec2 world) const { return TestWorldPoint(world); }
Rect CircleCollider2D::WorldBounds() const {
    Affine2 m = transform()->LocalToWorld();
    Vec2 c = m.Apply(offset);
    float s = std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d)) * radius;
    return {c.x - s, c.y - s, 2 * s, 2 * s};
}

void PolygonCollider2D::VisitFields(FieldVisitor& v) {
    Collider2D::VisitFields(v);
    v("points", points);
}
bool PolygonCollider2D::OverlapPoint(Vec2 world) const { return TestWorldPoint(world); }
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

// ---- queries ------------------------------------------------------------------------------

static bool InMask(const Collider2D* c, int mask) {
    return c->isActiveAndEnabled() && ((mask >> (c->gameObject()->layer() & 31)) & 1);
}

struct RayFn : b2RayCastCallback {
    std::map<Collider2D*, float> nearest;  // collider → smallest fraction along the segment
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
        Collider2D* c = ColliderOf(f);
        auto [it, fresh] = nearest.emplace(c, fraction);
        if (!fresh) it->second = std::min(it->second, fraction);
        return 1.0f;  // keep going: every collider on the way
    }
};

bool Physics2D::RaycastAll(const RayQuery2D& q, std::vector<RaycastHit2D>& out) {
    out.clear();
    SyncAll();
    std::set<Collider2D*> found;
    // Colliders holding the origin: Box2D's ray cast does not report a shape it starts inside.
    const float e = 1e-4f;
    b2AABB box;
    box.lowerBound = b2Vec2(q.origin.x - e, q.origin.y - e);
    box.upperBound = b2Vec2(q.origin.x + e, q.origin.y + e);
    QueryAABB(box, [&](b2Fixture* f) {
        Collider2D* c = ColliderOf(f);
        if (!found.count(c) && InMask(c, q.layerMask) && f->TestPoint(ToB2(q.origin))) {
            found.insert(c);
            out.push_back({c, q.origin});
        }
        return true;
    });
    float len = std::min(q.distance, 1000.0f);
    float dl = q.direction.Length();
    Vec2 d = dl > 0 ? q.direction * (1.0f / dl) : Vec2{};
    Vec2 to = q.origin + d * len;
    if (len > 0 && b2DistanceSquared(ToB2(q.origin), ToB2(to)) > 0) {  // the tree asserts on a zero segment
        RayFn ray;
        World().RayCast(&ray, ToB2(q.origin), ToB2(to));
        for (auto& [c, fraction] : ray.nearest)
            if (!found.count(c) && InMask(c, q.layerMask)) out.push_back({c, q.origin + d * (len * fraction)});
    }
    std::sort(out.begin(), out.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        return a.collider->order() > b.collider->order();
    });
    return !out.empty();
}

bool Physics2D::LinecastAll(Vec2 from, Vec2 to, std::vector<RaycastHit2D>& out) {
    Vec2 d = to - from;
    RayQuery2D q{from, d, d.Length()};
    return RaycastAll(q, out);
}

// ---- triggers -----------------------------------------------------------------------------

void Physics2D::Step() {
    SyncAll();
    // Pairs by creation order (older first): unique for a collider's life, unlike its address.
    static std::set<std::pair<uint64_t, uint64_t>> touching;
    std::map<std::pair<uint64_t, uint64_t>, std::pair<Collider2D*, Collider2D*>> now;
    for (Collider2D* t : List()) {
        if (!t->isTrigger || !t->body_) continue;
        b2Body* tb = t->body_->body;
        for (b2Fixture* tf = tb->GetFixtureList(); tf; tf = tf->GetNext()) {
            QueryAABB(tf->GetAABB(0), [&](b2Fixture* of) {
                Collider2D* o = ColliderOf(of);
                if (o == t) return true;
                auto key = t->order() < o->order() ? std::make_pair(t->order(), o->order())
                                                   : std::make_pair(o->order(), t->order());
                if (now.count(key)) return true;
                if (b2TestOverlap(tf->GetShape(), 0, of->GetShape(), 0, tb->GetTransform(), of->GetBody()->GetTransform()))
                    now[key] = t->order() < o->order() ? std::make_pair(t, o) : std::make_pair(o, t);
                return true;
            });
        }
    }
    std::vector<std::pair<Handle<Collider2D>, Handle<Collider2D>>> entered;
    std::set<std::pair<uint64_t, uint64_t>> next;
    for (auto& [key, pair] : now) {
        next.insert(key);
        if (!touching.count(key)) entered.push_back({Handle<Collider2D>(pair.first), Handle<Collider2D>(pair.second)});
    }
    touching = std::move(next);
    auto notify = [](Collider2D* self, Collider2D* other) {
        for (auto& c : self->gameObject()->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled())
                Scene::Guard(b, "OnTriggerEnter2D", [b, other] { b->OnTriggerEnter2D(other); });
    };
    for (auto& [ha, hb] : entered) {
        if (ha && hb) notify(ha.Get(), hb.Get());
        if (ha && hb) notify(hb.Get(), ha.Get());
    }
}

LR_REGISTER_COMPONENT(BoxCollider2D, Collider2D);
LR_REGISTER_COMPONENT(CircleCollider2D, Collider2D);
LR_REGISTER_COMPONENT(PolygonCollider2D, Collider2D);

}  // namespace engine
