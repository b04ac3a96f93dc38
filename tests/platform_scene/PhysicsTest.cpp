/*
 * Builds small scenes of box, circle and polygon colliders and checks what the physics queries and
 * the trigger step report about them. Point tests go through `At`, which casts a ray without
 * direction and turns the hits into object names, so an expectation covers both which colliders
 * were hit and in what order. Trigger tests move a transform, call `Physics2D::Step` themselves
 * and read what the probe on each object collected. Everything is placed in the one current scene,
 * so objects made earlier in a test stay visible to its later queries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Frame.h"
#include "platform/core/Scene.h"
#include "platform/scene/Physics2D.h"

using namespace engine;

namespace {

// Counts the trigger contacts its object receives.
class TriggerProbe : public Behaviour {
    LR_COMPONENT(TriggerProbe)
public:
    // One name per callback, in order of arrival; a partner that enters twice is listed twice.
    std::vector<std::string> entered;
    // Copies the name instead of keeping the pointer, so the record can still be read after the
    // other object is destroyed.
    void OnTriggerEnter2D(Collider2D* other) override { entered.push_back(other->gameObject()->name()); }
};
LR_REGISTER_COMPONENT(TriggerProbe, Behaviour);

struct PhysicsTest : ::testing::Test {
    // Rotation is in degrees about z, and z scale stays 1, so the object remains in the plane.
    static GameObject* Make(const std::string& name, Vec2 at, float rotation = 0, Vec2 scale = {1, 1}) {
        GameObject* o = Scene::Current().CreateObject(name);
        o->transform()->SetLocalPosition({at.x, at.y, 0});
        o->transform()->SetLocalEulerAngles({0, 0, rotation});
        o->transform()->SetLocalScale({scale.x, scale.y, 1});
        return o;
    }
    // `size` is in local units and the object's scale multiplies it: size {1, 1} under scale {3,
    // 0.5} covers 3 x 0.5 world units.
    static BoxCollider2D* Box(const std::string& name, Vec2 at, Vec2 size, float rotation = 0, Vec2 scale = {1, 1}) {
        auto* b = Make(name, at, rotation, scale)->AddComponent<BoxCollider2D>();
        b->size = size;
        return b;
    }
    // Names of the colliders under `p`, in the order the query returns them; the order matters to
    // callers that compare against a list.
    static std::vector<std::string> At(Vec2 p) {
        std::vector<RaycastHit2D> hits;
        Physics2D::RaycastAll({p, {0, 0}}, hits);
        std::vector<std::string> names;
        for (auto& h : hits) names.push_back(h.collider->gameObject()->name());
        return names;
    }
    using Names = std::vector<std::string>;
};

// At x = 0.5 all three shapes overlap. The point (-0.9, 0.9) lies about 1.66 from Mid's centre,
// beyond its radius of 1, and left of New, which starts at x = 0, so only Old remains.
TEST_F(PhysicsTest, PointInsideOverlappingCollidersReturnsAllNewestFirst) {
    Box("Old", {0, 0}, {2, 2});
    auto* mid = Make("Mid", {0.5f, 0})->AddComponent<CircleCollider2D>();
    mid->radius = 1;
    Box("New", {1, 0}, {2, 2});
    EXPECT_EQ(At({0.5f, 0}), (Names{"New", "Mid", "Old"}));
    EXPECT_EQ(At({-0.9f, 0.9f}), (Names{"Old"}));
    EXPECT_TRUE(At({5, 5}).empty());

    // A point query through a zero-length line, as a tap does.
    std::vector<RaycastHit2D> hits;
    // Old ends at x = 1, while Mid reaches exactly 0.5 + 1 = 1.5, so the second hit shows that a
    // point on the outline counts as inside.
    EXPECT_TRUE(Physics2D::LinecastAll({1.5f, 0}, {1.5f, 0}, hits));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider->gameObject()->name(), "New");
    EXPECT_EQ(hits[0].point, (Vec2{1.5f, 0}));
}

struct ShapeCase {
    // Printed when the case fails, as the loop below gives no other hint of which point was wrong.
    const char* what;
    Vec2 point;
    bool inside;
};

// The shapes stand ten units apart, so a point can meet one of them at most and the expected hit
// count is 1 or 0.
TEST_F(PhysicsTest, ShapesFollowRotationScaleAndOffset) {
    // 4 x 1 box rotated a quarter turn: tall and thin.
    Box("Rotated", {10, 0}, {4, 1}, 90);
    // Unit box scaled 3 x 0.5 with an offset of one local unit to the right (3 world units).
    auto* scaled = Box("Scaled", {20, 0}, {1, 1}, 0, {3, 0.5f});
    // The offset is scaled too: the centre lies at 20 + 1 * 3 = 23, so the box spans 21.5 to 24.5
    // in x and -0.25 to 0.25 in y.
    scaled->offset = {1, 0};
    // A child of a rotated parent keeps the parent's turn.
    GameObject* parent = Make("Parent", {30, 0}, 45);
    GameObject* child = Scene::Current().CreateObject("Child", parent->transform());
    // The 45 degree turn carries the local (2, 0) to (1.414, 1.414) from the parent, which is
    // where the table looks for the child.
    child->transform()->SetLocalPosition({2, 0, 0});
    child->AddComponent<BoxCollider2D>()->size = {1, 1};
    // Circle under uneven scale takes the larger axis.
    auto* circle = Make("Circle", {40, 0}, 0, {2, 1})->AddComponent<CircleCollider2D>();
    // Scale {2, 1} gives a world radius of 1 * 2 = 2 in both directions, so (40, 1.9) is inside
    // although the y scale is 1.
    circle->radius = 1;
    // Concave L of 6 points; the notch at the top right is outside.
    auto* poly = Make("L", {50, 0})->AddComponent<PolygonCollider2D>();
    poly->points = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    // Star of 10 points (more than one Box2D polygon holds), wound clockwise.
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
        // The negative angle makes the winding clockwise. Even points are tips at radius 1 and odd
        // ones are notches at 0.4, 36 degrees apart, so (0.7, 0.5) from the centre, at about 35.5
        // degrees and radius 0.86, falls between two tips.
        float a = -i * 3.14159265f / 5, r = i % 2 ? 0.4f : 1.0f;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    auto* starC = Make("Star", {60, 0})->AddComponent<PolygonCollider2D>();
    starC->points = star;

    const ShapeCase cases[] = {
        {"rotated box, along its long side", {10, 1.9f}, true},
        {"rotated box, beyond its short side", {11, 0}, false},
        {"scaled box, shifted by the scaled offset", {21.6f, 0.2f}, true},
        {"scaled box, left of its shifted centre", {20.9f, 0}, false},
        {"scaled box, above its squashed height", {22, 0.3f}, false},
        {"child under a turned parent", {30 + 1.4142f, 1.4142f}, true},
        {"child, where it would be unturned", {32, 0}, false},
        {"circle on its wider axis", {41.9f, 0}, true},
        {"circle, larger axis used vertically too", {40, 1.9f}, true},
        {"circle, outside", {42.1f, 0}, false},
        {"concave polygon, lower arm", {51.5f, 0.5f}, true},
        {"concave polygon, upper arm", {50.5f, 1.5f}, true},
        {"concave polygon, the notch", {51.5f, 1.5f}, false},
        {"star, tip", {60.9f, 0}, true},
        {"star, between tips", {60.7f, 0.5f}, false},
        {"star, centre", {60, 0}, true},
    };
    for (const auto& c : cases) {
        std::vector<RaycastHit2D> hits;
        Physics2D::RaycastAll({c.point, {0, 0}}, hits);
        // The count is exact, so a concave shape that is split into several pieces must still be
        // reported once.
        EXPECT_EQ(hits.size(), c.inside ? 1u : 0u) << c.what;
    }
    // Asking the collider directly must agree with the scene query, notch included.
    EXPECT_TRUE(poly->OverlapPoint({50.5f, 1.5f}));
    EXPECT_FALSE(poly->OverlapPoint({51.5f, 1.5f}));
}

// Turned, unevenly scaled parents shear their children's outlines and leave near-collinear
// corners and slivers, which Box2D refuses (it asserts on them).
TEST_F(PhysicsTest, ShearedAndDegenerateOutlinesStayUsable) {
    // A fixed seed repeats the same 300 outlines on each run, so the index printed on failure
    // leads back to the same shape.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < 300; ++i) {
        Vec2 at{i * 10.0f, 0};
        GameObject* parent = Make("P", at, unit(rng) * 360, {0.2f + unit(rng) * 3, 0.2f + unit(rng) * 3});
        GameObject* o = Scene::Current().CreateObject("L", parent->transform());
        o->transform()->SetLocalEulerAngles({0, 0, unit(rng) * 360});
        float s = 0.5f + unit(rng) * 2;
        auto* poly = o->AddComponent<PolygonCollider2D>();
        // An L whose last point (0, s/2) lies on the straight edge from (0, s) to (0, 0), so there
        // is a collinear corner even before the parent shears it.
        poly->points = {{0, 0}, {s, 0}, {s, s / 2}, {s / 2, s / 2}, {s / 2, s}, {0, s}, {0, s / 2}};
        // A quarter of `s` on both axes is inside the corner square of the L, and an affine
        // transform keeps it inside however the outline is sheared.
        Vec2 inside = o->transform()->LocalToWorld().Apply({s * 0.25f, s * 0.25f});
        EXPECT_EQ(At(inside), (Names{"L"})) << i;
    }
    // The first L stands at the origin and would be found by the queries below if it stayed.
    Scene::Current().Clear();
    auto* flat = Make("Flat", {0, 0})->AddComponent<PolygonCollider2D>();
    // Three points on one line enclose no area, so there is nothing to hit; the tiny box and the
    // one with negative width must likewise be left out without an assertion.
    flat->points = {{0, 0}, {1, 0}, {2, 0}};
    Box("Tiny", {0, 0}, {1e-4f, 1e-4f});
    Box("Negative", {0, 0}, {-1, 1});
    EXPECT_TRUE(At({0, 0}).empty());
    std::vector<RaycastHit2D> hits;
    // The direction is not zero, but 1e-30 squared underflows to zero in a float, so its length
    // cannot be relied on; the query has to answer false.
    EXPECT_FALSE(Physics2D::RaycastAll({{0, 0}, {1e-30f, 0}}, hits));
    // The step must also get through a scene that holds these unusable shapes.
    Physics2D::Step();
}

// No `Step` runs between a change and the query that must see it, so the queries themselves have
// to pick up new positions, sizes and scales.
TEST_F(PhysicsTest, QueriesSeeTransformsAndFieldsChangedThisFrame) {
    auto* card = Box("Card", {0, 0}, {1, 1});
    EXPECT_EQ(At({0, 0}), (Names{"Card"}));
    card->transform()->SetLocalPosition({5, 5, 0});
    EXPECT_TRUE(At({0, 0}).empty());
    EXPECT_EQ(At({5, 5}), (Names{"Card"}));
    card->size = {4, 4};
    // With size 4 the card spans 3 to 7 on each axis; at its former size of 1 it would end at 5.5
    // and miss this point.
    EXPECT_EQ(At({6.5f, 6.5f}), (Names{"Card"}));
    card->transform()->SetLocalScale({0, 0, 1});  // folded away: nothing left to tap
    EXPECT_TRUE(At({5, 5}).empty());
}

// Covers both ways of switching off, the component alone and the whole object, and both ways of
// destroying.
TEST_F(PhysicsTest, DisabledAndDestroyedCollidersAreNotFound) {
    auto* a = Box("A", {0, 0}, {1, 1});
    GameObject* b = Box("B", {0, 0}, {1, 1})->gameObject();
    a->SetEnabled(false);
    EXPECT_EQ(At({0, 0}), (Names{"B"}));
    b->SetActive(false);
    EXPECT_TRUE(At({0, 0}).empty());
    a->SetEnabled(true);
    b->SetActive(true);
    EXPECT_EQ(At({0, 0}), (Names{"B", "A"}));  // re-enabling keeps the creation order

    size_t before = Physics2D::Colliders().size();
    GameObject::Destroy(b);
    // `Destroy` is given a frame to take effect before the count is checked; `DestroyImmediate`
    // below is checked at once.
    Frame::Run(1.0 / 60);
    EXPECT_EQ(Physics2D::Colliders().size(), before - 1);
    EXPECT_EQ(At({0, 0}), (Names{"A"}));
    // Removes only the collider component; its object stays, yet no query may find it any more.
    Scene::Current().DestroyImmediate(a);
    EXPECT_TRUE(At({0, 0}).empty());
    EXPECT_TRUE(Physics2D::Colliders().empty());
}

TEST_F(PhysicsTest, RayWithDirectionHitsEveryColliderOnTheWay) {
    Box("Start", {0, 0}, {1, 1});
    Box("Near", {3, 0}, {1, 1});
    Box("Far", {6, 0}, {1, 1});
    Box("Aside", {3, 3}, {1, 1});
    std::vector<RaycastHit2D> hits;
    // The ray ends at x = 5, short of Far, whose near side is at 5.5, and it passes below Aside,
    // which starts at y = 2.5.
    Physics2D::RaycastAll({{0, 0}, {1, 0}, 5.0f}, hits);
    ASSERT_EQ(hits.size(), 2u);
    // Hits come newest first and not by distance: Near precedes Start although the ray begins
    // inside Start.
    EXPECT_EQ(hits[0].collider->gameObject()->name(), "Near");
    EXPECT_NEAR(hits[0].point.x, 2.5f, 1e-4f);
    EXPECT_EQ(hits[1].collider->gameObject()->name(), "Start");
    // A ray that starts inside a collider reports its own origin as the hit point.
    EXPECT_EQ(hits[1].point, (Vec2{0, 0}));
    EXPECT_TRUE(Physics2D::LinecastAll({0, 0}, {7, 0}, hits));
    EXPECT_EQ(hits.size(), 3u);
}

TEST_F(PhysicsTest, TriggerEntersOnceAndAgainOnlyAfterLeaving) {
    auto* wall = Box("Wall", {0, 0}, {2, 2});
    auto* wallProbe = wall->gameObject()->AddComponent<TriggerProbe>();
    GameObject* mover = Make("Mover", {-5, 0});
    auto* trigger = mover->AddComponent<CircleCollider2D>();
    trigger->radius = 0.5f;
    trigger->isTrigger = true;
    auto* probe = mover->AddComponent<TriggerProbe>();

    // Walks in, stays, leaves, comes back, in steps of a frame each.
    const float path[] = {-3, -1.6f, -1.4f, -1, 0, 1, 3, 1.2f, 0};
    std::vector<int> enteredAt;
    for (int i = 0; i < 9; ++i) {
        mover->transform()->SetLocalPosition({path[i], 0, 0});
        // Growth during this step alone marks an entry, so staying in contact must add nothing.
        size_t seen = probe->entered.size();
        Physics2D::Step();
        if (probe->entered.size() > seen) enteredAt.push_back(i);
    }
    EXPECT_EQ(enteredAt, (std::vector<int>{2, 7}));
    EXPECT_EQ(probe->entered, (Names{"Wall", "Wall"}));
    // The plain collider's object is told as well; one trigger in the pair is enough for both
    // sides.
    EXPECT_EQ(wallProbe->entered, (Names{"Mover", "Mover"}));

    // Two plain colliders never report to each other.
    Box("Other", {0, 0}, {1, 1});
    trigger->isTrigger = false;
    // Stepping once far away ends the old contact, so the return would count as a fresh entry if
    // plain colliders did report.
    mover->transform()->SetLocalPosition({10, 0, 0});
    Physics2D::Step();
    mover->transform()->SetLocalPosition({0, 0, 0});
    Physics2D::Step();
    EXPECT_EQ(probe->entered.size(), 2u);
}

TEST_F(PhysicsTest, TriggerMeetsTriggerAndDestroyedPartnersAreForgotten) {
    auto* a = Box("A", {0, 0}, {1, 1});
    a->isTrigger = true;
    auto* aProbe = a->gameObject()->AddComponent<TriggerProbe>();
    auto* b = Box("B", {0.5f, 0}, {1, 1});
    b->isTrigger = true;
    Physics2D::Step();
    EXPECT_EQ(aProbe->entered, (Names{"B"}));
    Physics2D::Step();
    EXPECT_EQ(aProbe->entered.size(), 1u);
    // B is destroyed while still touching A, so no step ever sees it move away.
    Scene::Current().DestroyImmediate(b->gameObject());
    Physics2D::Step();
    // C takes B's exact place and must count as a new partner, not as the contact that A had
    // before.
    auto* c = Box("C", {0.5f, 0}, {1, 1});
    (void)c;
    Physics2D::Step();
    EXPECT_EQ(aProbe->entered, (Names{"B", "C"}));
}

}  // namespace
