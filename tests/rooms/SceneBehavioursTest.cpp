// The small behaviours that room and level templates carry.
#include <cmath>

#include <gmock/gmock.h>

#include "gameplay/CameraUI.h"
#include "gameplay/EllipseOrbit.h"
#include "gameplay/IsometicObject.h"
#include "gameplay/Isometric2D.h"
#include "gameplay/NewBehaviourScript.h"
#include "platform/scene/Physics2D.h"
#include "RoomsTestSupport.h"

using namespace rooms_test;

namespace {

// Runs one small scene behaviour per test against a live engine scene, with Make creating and
// placing the objects it needs. Behaviours with settings get them the way a template would give
// them: a FieldLoader is built over a JSON object and a FieldContext, and VisitFields pulls the
// values in. Time moves when a test calls Step, and physics when it steps Physics2D, so every
// check follows a known number of frames.
class SceneBehavioursTest : public RoomsTest {
protected:
    engine::GameObject* Make(const std::string& name, engine::Vec3 pos = {0, 0, 0}) {
        engine::GameObject* o = engine::Scene::Current().CreateObject(name);
        o->transform()->SetPosition(pos);
        return o;
    }
};

TEST_F(SceneBehavioursTest, CameraFitGrowsTheViewOnlyOnScreensTallerThanOneToTwo) {
    struct Case {
        engine::Vec2 screen;
        float size;
    };
    // 1000x2000 is exactly one to two and keeps 9.6. 1080x2400 has a ratio of 2.222, which is
    // 1/0.9 times two, so the size grows to 9.6 / 0.9, about 10.67. 1080x1920 is shorter than one
    // to two and must stay at 9.6 rather than shrink.
    for (const Case& c : {Case{{1000, 2000}, 9.6f}, Case{{1080, 2400}, 9.6f / 0.9f}, Case{{1080, 1920}, 9.6f}}) {
        SCOPED_TRACE(c.screen.y);
        // FitCamera changes the size in place, so a fresh camera per case keeps one result from
        // feeding the next.
        engine::Camera cam;
        cam.orthographicSize = 9.6f;
        CameraUI::FitCamera(&cam, CameraUI::ScaleHeight(c.screen));
        EXPECT_NEAR(cam.orthographicSize, c.size, 1e-4f);
    }
}

TEST_F(SceneBehavioursTest, LowerObjectsDrawInFront) {
    // The three results fit 5000 - y + the second argument with the fraction dropped: 4989.5 gives
    // 4989, 5000.5 gives 5000 and 5001.5 gives 5001. A lower y therefore gets a higher order.
    EXPECT_EQ(Isometric2D::OrderFor(10.5f, 0), 4989);
    EXPECT_EQ(Isometric2D::OrderFor(-0.5f, 0), 5000);
    EXPECT_EQ(Isometric2D::OrderFor(2.0f, 3.5f), 5001);
}

TEST_F(SceneBehavioursTest, TheOrbitWrapsAt360AndRunsOnlyDuringGameplay) {
    engine::GameObject* controller = Make("GameController");
    controller->AddComponent<GameController>();
    engine::GameObject* orbit = Make("Orbit");
    engine::GameObject* a = Make("A");
    // A has to hang under Orbit before the fields are visited, because "object1" is looked up by
    // name from the object in the FieldContext.
    a->transform()->SetParent(orbit->transform());
    auto json = Json{{"object1", "A"}, {"speed", 60.0}};
    engine::FieldContext ctx{"test", "Orbit", orbit};
    engine::FieldLoader loader(json, ctx, "EllipseOrbit");
    auto* e = orbit->AddComponent<EllipseOrbit>();
    e->VisitFields(loader);
    ASSERT_TRUE(loader.Errors().empty());
    Step(30);
    EXPECT_EQ(e->angle(), 0.0f);  // not in gameplay
    GameController::Instance()->ChangeState(GameState::GamePlay);
    float last = 0;
    bool wrapped = false;
    // At 60 units a second a full 360 takes 6 s, so 8 s of frames at 60 a second is enough to see
    // one wrap.
    for (int i = 0; i < 8 * 60; ++i) {
        Step();
        if (e->angle() < last) {
            wrapped = true;
            // One frame adds about 1, so the first angle after the wrap is small whether the
            // remainder is carried over or dropped.
            EXPECT_LT(e->angle(), 1.5f);
            break;
        }
        last = e->angle();
    }
    EXPECT_TRUE(wrapped);
    // The radii 5 on x and 3 on z are not in the JSON above, so they come from the component
    // itself. The position is local because A circles its parent.
    EXPECT_NEAR(a->transform()->localPosition().x, 5 * std::cos(e->angle()), 1e-3f);
    EXPECT_NEAR(a->transform()->localPosition().z, 3 * std::sin(e->angle()), 1e-3f);
}

TEST_F(SceneBehavioursTest, ASortingTriggerRaisesTheOrderOnceUntilReArmed) {
    engine::GameObject* o = Make("Piece");
    auto* sprite = o->AddComponent<engine::SpriteRenderer>();
    sprite->sortingOrder = 7;
    o->AddComponent<engine::BoxCollider2D>();
    auto json = Json{{"_renderer", Json::array({""})}};
    engine::FieldLoader loader(json, engine::FieldContext{"test", "Piece", o}, "IsometicObject");
    auto* iso = o->AddComponent<IsometicObject>();
    iso->VisitFields(loader);
    // Triggers far away; the physics world reports them when they are moved over the piece.
    auto trigger = [&](const std::string& name, const std::string& tag) {
        // Starting at x = 20 keeps the trigger clear of the piece at the origin until pass moves
        // it.
        engine::GameObject* t = Make(name, {20, 0, 0});
        if (!tag.empty()) t->SetTag(tag);
        t->AddComponent<engine::BoxCollider2D>()->isTrigger = true;
        return t;
    };
    engine::GameObject* sorter = trigger("Sorter", "Sort");
    engine::GameObject* other = trigger("Other", "");
    // Physics is stepped by hand after the scripts, so a trigger moved before frame() is noticed
    // within that frame.
    auto frame = [&] {
        Step();
        engine::Physics2D::Step();
    };
    // Moving the trigger away again, with a frame in between, makes the next pass a new entry
    // instead of one long overlap.
    auto pass = [&](engine::GameObject* t) {
        t->transform()->SetPosition({0, 0, 0});
        frame();
        t->transform()->SetPosition({20, 0, 0});
        frame();
    };
    // One frame with everything apart gives the physics world a state without contacts to start
    // from.
    frame();

    pass(other);
    EXPECT_EQ(sprite->sortingOrder, 7);
    pass(sorter);
    EXPECT_EQ(sprite->sortingOrder, 11);
    // The piece switches its own collider off after the first hit, which leaves the second pass
    // nothing to touch.
    EXPECT_FALSE(o->GetComponent<engine::BoxCollider2D>()->enabled());
    pass(sorter);
    EXPECT_EQ(sprite->sortingOrder, 11);  // once until re-armed

    // OnInit re-arms the piece by restoring the order to 7 and enabling the collider. The next
    // pass gives 11 again, not 15, so raises do not pile up.
    iso->OnInit();
    EXPECT_EQ(sprite->sortingOrder, 7);
    EXPECT_TRUE(o->GetComponent<engine::BoxCollider2D>()->enabled());
    pass(sorter);
    EXPECT_EQ(sprite->sortingOrder, 11);
}

TEST_F(SceneBehavioursTest, TheJumpHopsFromAToBOncePerHeight) {
    engine::GameObject* a = Make("A", {0, 0, 0});
    engine::GameObject* b = Make("B", {0, 3, 0});
    engine::GameObject* o = Make("Jumper", {5, 5, 0});
    // References resolve from a root holding all three.
    engine::GameObject* root = Make("Root");
    for (auto* x : {a, b, o}) x->transform()->SetParent(root->transform());
    auto json = Json{{"pointA", "A"}, {"pointB", "B"}, {"jumpDuration", 0.5}, {"jumpHeights", {1.0, 2.0}}};
    engine::FieldLoader loader(json, engine::FieldContext{"test", "Jumper", root}, "NewBehaviourScript");
    auto* jump = o->AddComponent<NewBehaviourScript>();
    jump->VisitFields(loader);
    ASSERT_TRUE(loader.Errors().empty());
    // The key is held for a single frame, so the one press has to carry both hops.
    engine::Input::KeyDown("space");
    Step();
    engine::Input::KeyUp("space");
    EXPECT_TRUE(jump->isJumping());
    float peak = -10;
    int landings = 0;
    // Two hops of 0.5 s take about 60 frames; the cap of 90 ends the loop if the jump never
    // finishes.
    for (int i = 0; i < 90 && jump->isJumping(); ++i) {
        const float before = o->transform()->position().y;
        Step();
        const float y = o->transform()->position().y;
        peak = std::max(peak, y);
        // The jumper was created at x = 5, so x = 0 from the first frame on shows that it is put
        // on the A to B line at once.
        EXPECT_FLOAT_EQ(o->transform()->position().x, 0);
        // Between hops y falls from about 3 at B to about 0 at A in one frame, while a frame
        // inside a hop moves it far less than 1. One such drop therefore means two hops.
        if (y < before - 1.0f) ++landings;  // the second hop starts again from A
    }
    EXPECT_FALSE(jump->isJumping());
    EXPECT_EQ(landings, 1);
    // Halfway along the line y is 1.5, and the second height of 2 lifts that to about 3.5.
    EXPECT_GT(peak, 3.0f);  // 2 units above the A..B line near the middle
    EXPECT_FLOAT_EQ(o->transform()->position().y, 3);
}

}  // namespace
