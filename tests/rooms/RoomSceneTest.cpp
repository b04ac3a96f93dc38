// The room scene: how the player starts, walks, and what taps on the floor, items and pets do.
#include <cmath>
#include <set>

#include <gmock/gmock.h>

#include "platform/scene/Physics2D.h"
#include "rooms/RoomCoinCollision.h"
#include "rooms/RoomItem.h"
#include "RoomsTestSupport.h"

using namespace rooms_test;

namespace {

// Plays room 1 frame by frame through taps and checks the player, the items and the pet. OpenRoom1
// stores known lists and opens the popup, and StandAt then replaces the random start with a known
// standing place, from which most tests begin. Taps change the room's current item, target and
// animations, while walks progress only as frames are stepped, so the tests check immediate
// reactions first and then step until the arrival.
constexpr float kTol = 1e-3f;

class RoomSceneTest : public RoomsTest {
protected:
    // Opens room 1 with the given stored lists and the player standing (no walk running).
    void OpenRoom1() {
        // 102 is unlocked but not active, so a test can place it with a plain tap and no video.
        // The lists must be stored before the popup opens.
        SectionSettings::SetListRoomActives({101, 103, 104, 105});
        SectionSettings::SetListRoomUnlocks({101, 102, 103, 104, 105});
        BuildScene();
        Popup()->OnOpen(false);
        Step(2);
        ASSERT_NE(CurrentRoom(), nullptr);
    }
    // Taps the floor next to the player so it stands still at a known place.
    void StandAt(engine::Vec2 p) {
        // The room may open with the player walking, standing or asleep; the tap gives it a walk
        // with a known end. At 1.2 units a second, 20 seconds cover 24 units.
        TapWorld(p);
        StepUntil([&] { return !CurrentRoom()->IsPlayerMoving(); }, 20);
    }
    template <class F>
    bool StepUntil(F done, float maxSeconds) {
        // The condition is tested before the first frame, so a state that already holds costs no
        // time.
        for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    engine::Vec3 WorldOf(const std::string& path) const {
        return Popup()->RoomObject()->transform()->Find(path)->position();
    }
    // Compares x and y separately and ignores z, so places at different depths still match.
    static bool Near(engine::Vec3 a, engine::Vec3 b, float tol = kTol) {
        return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
    }
};

TEST_F(RoomSceneTest, TheRoomStartsWalkingStandingOrSleepingAtTheRightPlace) {
    std::set<std::string> seen;
    // The start is drawn at random, so seeds are tried until all three outcomes have turned up,
    // twelve at most.
    for (uint64_t seed = 1; seed <= 12 && seen.size() < 3; ++seed) {
        SCOPED_TRACE(seed);
        Relaunch();
        // Stored progress from the previous seed is wiped so that every round opens from the same
        // state.
        engine::Prefs::Get().DeleteAll();
        BuildScene();
        // Seeding comes after the scene is built, so random draws made while building cannot shift
        // the outcome.
        engine::Random::Seed(seed);
        Popup()->OnOpen(false);
        Step(1);  // Start runs in this frame
        Room* room = CurrentRoom();
        ASSERT_NE(room, nullptr);
        const engine::Vec3 idleA = WorldOf("IdleA"), idleB = WorldOf("IdleB"), sleep = WorldOf("SleepPos");
        const std::string anim = PlayerAnim();
        if (anim == "sleep") {
            seen.insert("sleep");
            EXPECT_TRUE(Near(PlayerPos(), sleep));
            EXPECT_EQ(room->currentTrans(), room->gameObject()->transform()->Find("SleepPos"));
            EXPECT_FALSE(room->IsPlayerMoving());
        } else if (anim == "idle") {
            seen.insert("stand");
            EXPECT_TRUE(Near(PlayerPos(), idleA) || Near(PlayerPos(), idleB));
            EXPECT_FALSE(room->IsPlayerMoving());
        } else {
            seen.insert("walk");
            EXPECT_EQ(anim, "walk");  // the Normal vehicle's move animation
            EXPECT_TRUE(room->IsPlayerMoving());
            // Heading for the idle position it did not start on.
            const engine::Vec3 target = room->currentTrans()->position();
            EXPECT_TRUE(Near(target, idleA) || Near(target, idleB));
            // One frame has already run, which moves the player about 0.02; being more than 0.1
            // away shows that the walk has really just begun.
            EXPECT_FALSE(Near(PlayerPos(), target, 0.1f));
        }
    }
    // Fails if any of the three starts never came up, even when each one seen was correct.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(RoomSceneTest, AWalkingPlayerAlternatesBetweenItsTwoIdlePositions) {
    OpenRoom1();
    CurrentRoom()->PlayerMoveToNext();
    // Each arrival starts the next leg at once, so a change of target marks an arrival.
    std::vector<engine::Transform*> targets{CurrentRoom()->currentTrans()};
    // Four targets mean three completed legs; the frame limit, 20 seconds, ends the loop if the
    // player gets stuck.
    for (int i = 0; i < 20 * 60 && targets.size() < 4; ++i) {
        Step();
        engine::Transform* now = CurrentRoom()->currentTrans();
        if (now == targets.back()) continue;
        // One frame's step (1.2 / 60) past the position it reached.
        EXPECT_TRUE(Near(PlayerPos(), targets.back()->position(), 0.021f));
        EXPECT_TRUE(CurrentRoom()->IsPlayerMoving());
        targets.push_back(now);
    }
    ASSERT_EQ(targets.size(), 4u);
    // The expected sequence is A, B, A, B: neighbours differ and every second target is the same
    // transform.
    EXPECT_NE(targets[0], targets[1]);
    EXPECT_EQ(targets[0], targets[2]);
    EXPECT_EQ(targets[1], targets[3]);
}

TEST_F(RoomSceneTest, AWalkWithinArrivalDistanceCompletesAtOnceOnTheTarget) {
    OpenRoom1();
    StandAt({0, -2});
    int calls = 0;
    const engine::Vec3 here = PlayerPos();
    // The target is only 0.005 away. No frame is stepped before the checks, so the callback must
    // run inside the call itself, and exactly once.
    CurrentRoom()->PlayerMoveTo(1.2f, {here.x + 0.005f, here.y, 0.5f}, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(PlayerPos().x, here.x + 0.005f);
    // The player takes the target's depth as well as its x, even on a walk this short.
    EXPECT_FLOAT_EQ(PlayerPos().z, 0.5f);
    EXPECT_FALSE(CurrentRoom()->IsPlayerMoving());
}

TEST_F(RoomSceneTest, TappingTheFloorWalksThereAtWalkingSpeedAndStands) {
    OpenRoom1();
    StandAt({-1, -2});
    TapWorld({2, -2});
    EXPECT_EQ(PlayerAnim(), "walk");
    EXPECT_GT(Player()->transform()->localScale().x, 0);  // facing right
    const float x0 = PlayerPos().x;
    Step(30);
    // Thirty frames are half a second, so 0.6 units are expected; the tolerance of 0.03 allows for
    // one frame more or less (0.02).
    EXPECT_NEAR(PlayerPos().x - x0, 1.2f * 0.5f, 0.03f);
    // The whole way is 3 units, or 2.5 seconds, and half a second has passed.
    ASSERT_TRUE(StepUntil([&] { return !CurrentRoom()->IsPlayerMoving(); }, 5));
    EXPECT_TRUE(Near(PlayerPos(), {2, -2, 0}, 0.02f));
    EXPECT_EQ(PlayerAnim(), "idle");
    TapWorld({-2, -2});
    EXPECT_LT(Player()->transform()->localScale().x, 0);  // facing left
    // A tap on nothing (above the floor, no item) changes nothing.
    StepUntil([&] { return !CurrentRoom()->IsPlayerMoving(); }, 10);
    const engine::Vec3 stood = PlayerPos();
    TapWorld({5, 6});
    Step(10);
    EXPECT_TRUE(Near(PlayerPos(), stood));
}

// The taps form one sequence: each step starts from the focus the previous one left, so reordering
// them changes what is being checked.
TEST_F(RoomSceneTest, FocusItemsPlainItemsAndPetsReactToTaps) {
    OpenRoom1();
    StandAt({0, -2});
    RoomItem* sofa = Item("SofaA");
    RoomItem* tv = Item("TV");
    auto* sofaSprite = sofa->GetComponent<engine::SpriteRenderer>();
    engine::GameObject* cushion = sofa->transform()->Find("Cushion")->gameObject();
    engine::GameObject* screen = tv->transform()->Find("Screen")->gameObject();
    engine::GameObject* light = Item("Lamp")->transform()->Find("Light")->gameObject();

    // A focus item: it reacts at once, the player walks over and sits, drawn in front of it.
    TapWorld({-3, 1});
    // The focus is set by the tap itself, well before the player reaches the seat.
    EXPECT_EQ(CurrentRoom()->currentItem(), sofa);
    EXPECT_EQ(sofaSprite->sprite.path, "Test/off");
    EXPECT_TRUE(cushion->activeSelf());
    EXPECT_EQ(PlayerAnim(), "walk");
    ASSERT_TRUE(StepUntil([&] { return PlayerAnim() == "sit"; }, 10));
    EXPECT_TRUE(Near(PlayerPos(), WorldOf("Items/SofaA/Seat")));
    EXPECT_LT(Player()->transform()->localScale().x, 0);  // the seat's scale faces it left
    // The sofa's order is set relative to the player's, one below it, and returns to its own 5
    // when the focus leaves.
    EXPECT_EQ(sofaSprite->sortingOrder, Player()->sortingOrder - 1);

    // Tapping the focused item again changes nothing.
    TapWorld({-3, 1});
    EXPECT_TRUE(cushion->activeSelf());
    EXPECT_EQ(sofaSprite->sprite.path, "Test/off");
    EXPECT_EQ(PlayerAnim(), "sit");

    // A plain item reacts and the focus stays.
    TapWorld({0, 3});
    EXPECT_TRUE(light->activeSelf());
    // The lamp lights up without taking the focus, so the player stays seated on the sofa.
    EXPECT_EQ(CurrentRoom()->currentItem(), sofa);
    EXPECT_EQ(PlayerAnim(), "sit");

    // A second focus item: the first is back to normal before the player walks on.
    TapWorld({3, 1});
    EXPECT_FALSE(cushion->activeSelf());
    EXPECT_EQ(sofaSprite->sprite.path, "Test/on");
    EXPECT_EQ(sofaSprite->sortingOrder, 5);
    EXPECT_TRUE(screen->activeSelf());
    EXPECT_EQ(CurrentRoom()->currentItem(), tv);
    ASSERT_TRUE(StepUntil([&] { return PlayerAnim() == "watch-tv"; }, 10));
    EXPECT_TRUE(Near(PlayerPos(), WorldOf("Items/TV/Spot")));
    EXPECT_GT(Player()->transform()->localScale().x, 0);

    // The pet: it stops and loves, the player kneels on the side it faces, facing it.
    RoomItem* cat = Item("Cat");
    // The cat has been wandering, so its position is read at the moment of the tap.
    TapWorld({cat->transform()->position().x, cat->transform()->position().y});
    EXPECT_FALSE(screen->activeSelf());  // the TV's focus look is undone
    EXPECT_EQ(CurrentRoom()->currentItem(), cat);
    EXPECT_FALSE(cat->IsPetMoving());
    auto* catSkeleton = cat->GetComponent<engine::SkeletonAnimation>();
    EXPECT_EQ(catSkeleton->AnimationState()->GetCurrent(0)->Animation()->name, "love");
    const engine::Vec3 catPos = cat->transform()->position();
    // A negative x scale puts the player on the cat's left, otherwise on its right. With the cat
    // at x = 2 and a negative scale, the player is expected at x = 1.
    const float side = cat->transform()->localScale().x < 0 ? -1.0f : 1.0f;
    ASSERT_TRUE(StepUntil([&] { return PlayerAnim() == "love-pet"; }, 15));
    EXPECT_TRUE(Near(PlayerPos(), {catPos.x + side, catPos.y, 0}));
    EXPECT_TRUE(Near(cat->transform()->position(), catPos));  // the pet waited
    // Player and cat must have opposite x scale signs, which makes them look at each other.
    EXPECT_EQ(Player()->transform()->localScale().x > 0, cat->transform()->localScale().x < 0);

    // The floor ends the focus: the pet wanders again.
    TapWorld({0, -2});
    EXPECT_EQ(CurrentRoom()->currentItem(), nullptr);
    EXPECT_TRUE(cat->IsPetMoving());
    EXPECT_EQ(catSkeleton->AnimationState()->GetCurrent(0)->Animation()->name, "walk");
}

TEST_F(RoomSceneTest, PlacingAnotherItemOfTheFocusedGroupSendsThePlayerBackToWalking) {
    OpenRoom1();
    StandAt({0, -2});
    TapWorld({-3, 1});
    ASSERT_TRUE(StepUntil([&] { return PlayerAnim() == "sit"; }, 10));
    // 102 takes the place of the sofa the player is sitting on, so the seat disappears and the
    // player must leave it.
    TapUi(CellPath(102));
    EXPECT_TRUE(Item("SofaB")->gameObject()->activeSelf());
    EXPECT_EQ(PlayerAnim(), "walk");
    EXPECT_TRUE(CurrentRoom()->IsPlayerMoving());
    engine::Transform* target = CurrentRoom()->currentTrans();
    ASSERT_NE(target, nullptr);
    // Either idle position is accepted; the test does not depend on which one is picked.
    EXPECT_TRUE(target == CurrentRoom()->gameObject()->transform()->Find("IdleA") ||
                target == CurrentRoom()->gameObject()->transform()->Find("IdleB"));
}

TEST_F(RoomSceneTest, PetsWanderBetweenTheirIdlePositionsAndStopWhenHidden) {
    OpenRoom1();
    RoomItem* cat = Item("Cat");
    ASSERT_TRUE(cat->gameObject()->activeSelf());
    EXPECT_TRUE(cat->IsPetMoving());
    engine::Transform* first = cat->currentTrans();
    ASSERT_TRUE(StepUntil([&] { return Near(cat->transform()->position(), first->position()); }, 10));
    // One more frame leaves room for the next target to be chosen if that happens after the
    // arrival frame.
    Step();
    EXPECT_NE(cat->currentTrans(), first);
    cat->Disable();
    // The pet's movement is checked a frame after hiding, so stopping need not happen inside
    // Disable.
    Step();
    EXPECT_FALSE(cat->IsPetMoving());
}

TEST_F(RoomSceneTest, TheCoinTimerWrapsWithoutCoinsAndOnlyTheCollectorPicksUpACoin) {
    OpenRoom1();
    float last = CurrentRoom()->timeToGenerateCoin();
    bool wrapped = false;
    // Eleven seconds of frames are just enough to see one wrap of a timer that runs to ten.
    for (int i = 0; i < 11 * 60 && !wrapped; ++i) {
        Step();
        const float t = CurrentRoom()->timeToGenerateCoin();
        // A falling value marks the wrap. The timer must have reached at least 10 and restart from
        // exactly 0, carrying no remainder over.
        if (t < last) {
            EXPECT_GE(last, 10.0f);
            EXPECT_EQ(t, 0.0f);
            wrapped = true;
        }
        last = t;
    }
    EXPECT_TRUE(wrapped);

    // Every collider is created at the same point, so each new one overlaps the coin at once. The
    // handle returned turns false when its object is destroyed, which a raw pointer could not
    // show.
    auto makeCollider = [&](const std::string& name, bool coin) {
        engine::GameObject* o = engine::Scene::Current().CreateObject(name);
        o->transform()->SetPosition({6, 6, 0});
        auto* c = o->AddComponent<engine::CircleCollider2D>();
        c->isTrigger = true;
        if (coin) o->AddComponent<RoomCoinCollision>();
        return engine::Handle<engine::GameObject>(o);
    };
    auto coin = makeCollider("Coin", true);
    makeCollider("Other", false);
    // Physics is stepped by hand to report the overlap; the frame after it lets a destroyed object
    // actually go.
    engine::Physics2D::Step();
    Step();
    EXPECT_TRUE(coin);
    // This object differs from "Other" in its name alone, so the name decides who collects the
    // coin.
    makeCollider("MC", false);
    engine::Physics2D::Step();
    Step();
    EXPECT_FALSE(coin);
}

TEST_F(RoomSceneTest, ThePlayerTakesUpANewVehicleOnItsNextWalkOrStop) {
    SectionSettings::SetListVehicleActives({VehicleType::Normal, VehicleType::Vehicle1});
    OpenRoom1();
    StandAt({0, -2});
    ASSERT_EQ(PlayerAnim(), "idle");
    // The change arrives while the player stands, and the running idle animation must stay as it
    // is until the next walk.
    Shop()->ChangeVehicle(VehicleType::Vehicle1);
    Step();
    EXPECT_EQ(PlayerAnim(), "idle");  // not restarted
    TapWorld({1, -2});
    EXPECT_EQ(PlayerAnim(), "skate-move");
    ASSERT_TRUE(StepUntil([&] { return !CurrentRoom()->IsPlayerMoving(); }, 5));
    EXPECT_EQ(PlayerAnim(), "skate-idle");
}

TEST_F(RoomSceneTest, TapsOnTheInterfaceAreNotRoomTaps) {
    OpenRoom1();
    StandAt({0, -2});
    // The play button lies over the floor band of the test room.
    const engine::Vec3 stood = PlayerPos();
    // The same spot in two systems: the tap below is measured from the canvas centre, this point
    // in screen pixels, so 600 below the centre is y = 360.
    engine::Vec3 world = engine::Camera::main()->ScreenToWorldPoint({540, 960 - 600, 0});
    // Guards the test itself: if the button no longer lay over the floor, the tap would prove
    // nothing.
    ASSERT_LT(world.y, -1.0f);
    // With its click bindings removed the button does nothing, yet it still has to catch the tap
    // and keep it from the room.
    Popup()->gameObject()->transform()->Find("UI/Play")->gameObject()->GetComponent<engine::Button>()->onClick.bindings.clear();
    TapCanvas({0, -600});
    Step(10);
    EXPECT_TRUE(Near(PlayerPos(), stood));
}

}  // namespace
