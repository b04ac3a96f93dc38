// Coin fly: how many icons a collection sends and what each carries, when the callers are told,
// and that icons land on a target that moves.
#include <algorithm>

#include "ScreensTestSupport.h"
#include "platform/scene/Camera.h"
#include "screens/FlyViewManager.h"
#include "screens/ObjFly.h"

using namespace engine;
using namespace screens_test;

namespace {

// Sends coin icons through a real FlyView under a canvas and steps the scene until they land.
// Progress is read from two places: coinFake, which takes on a collection's total at the start and
// drops as icons land, and the children of the Flying object, which are the icons in the air.
// Callbacks are tied to the whole flight list and not to one collection, which is why several
// tests overlap two of them.
class FlyViewTest : public ScreensTest {
protected:
    // The canvas scene has to exist before the view is put under it, and the closing Step gives
    // the new components a first frame before a test collects.
    void SetUp() override {
        ScreensTest::SetUp();
        Begin();
        Build(kCanvasScene);
        fly = Instantiate("Screens/FlyView", Find("Root/Canvas")->transform())->GetComponent<FlyViewManager>();
        ASSERT_NE(fly, nullptr);
        fly->SetTargetCamera(Camera::main());
        flying = Find("Root/Canvas/FlyView/Flying")->transform();
        Step();
    }

    // Runs until no icon is in flight, writing down each drop of coinFake (one landing each frame
    // at most, since icons leave 0.03 s apart and all fly 0.5 s).
    std::vector<double> RunLandings(double seconds = 2.0) {
        std::vector<double> landed;
        double last = fly->coinFake;
        // 2 s is ample for a full collection: the eighth icon leaves at 7 x 0.03 = 0.21 s and
        // lands at about 0.71 s.
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            Step();
            maxInFlight = std::max(maxInFlight, flying->children().size());
            // The small margin keeps rounding noise in coinFake from being taken for a landing.
            if (fly->coinFake < last - 1e-9) landed.push_back(last - fly->coinFake);
            last = fly->coinFake;
        }
        return landed;
    }

    FlyViewManager* fly = nullptr;
    Transform* flying = nullptr;
    size_t maxInFlight = 0;
};

struct SplitCase {
    double total;
    std::vector<double> values;  // landing order
};

// Joins the fixture's scene with a SplitCase parameter, so every total starts from a freshly built
// view.
class FlySplitTest : public FlyViewTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(FlySplitTest, EightIconsAtMostCarryingTheWholeTotal) {
    const SplitCase& c = GetParam();
    int calls = 0;
    fly->Collect(c.total, {0, 0, 0}, [&calls] { ++calls; });
    // The full total is counted straight away, before any frame has run; the landings then take it
    // down.
    EXPECT_DOUBLE_EQ(fly->coinFake, c.total);
    std::vector<double> landed = RunLandings();
    EXPECT_EQ(landed, c.values);
    EXPECT_LE(maxInFlight, 8u);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(fly->listFlyObj.empty());
    EXPECT_EQ(flying->children().size(), 0u) << "landed icons are destroyed";
}

// Above eight coins the share is rounded down and the last icon takes the rest. For 9 that is 1
// each and 9 - 7 = 2 at the end; for 100 it is 12 each and 100 - 84 = 16.
INSTANTIATE_TEST_SUITE_P(Totals, FlySplitTest,
                         ::testing::Values(SplitCase{8, std::vector<double>(8, 1)},
                                           SplitCase{9, {1, 1, 1, 1, 1, 1, 1, 2}},
                                           SplitCase{100, {12, 12, 12, 12, 12, 12, 12, 16}},
                                           SplitCase{2.5, {1, 1, 1}},  // a fractional total sends whole icons
                                           SplitCase{1, {1}}));

// The three entry points treat zero differently: the centre and mouse calls drop the request with
// its callback, while Collect still reports back.
TEST_F(FlyViewTest, ZeroAmounts) {
    int centre = 0, mouse = 0, direct = 0;
    fly->CollectInCenter(0, [&] { ++centre; });
    fly->CollectFromMousePosition(0, [&] { ++mouse; });
    fly->Collect(0, {0, 0, 0}, [&] { ++direct; });
    Step();
    EXPECT_EQ(direct, 1) << "nothing in flight: called back on the next frame";
    RunFor(1);
    EXPECT_EQ(centre, 0);
    EXPECT_EQ(mouse, 0);
    EXPECT_EQ(flying->children().size(), 0u);
}

TEST_F(FlyViewTest, ZeroWaitsForIconsOfOtherCollections) {
    int first = 0, second = 0;
    fly->Collect(3, {0, 0, 0}, [&] { ++first; });
    fly->Collect(0, {0, 0, 0}, [&] { ++second; });
    EXPECT_EQ(second, 0) << "the first collection's icons are still in flight";
    // Three icons leave within 0.06 s and fly 0.5 s, so by about 0.56 s the list is empty and both
    // callbacks are due.
    RunFor(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(FlyViewTest, TwoCollectionsCallBackAfterTheLastIconOfEither) {
    std::vector<double> calledAt;
    fly->Collect(2, {0, 0, 0}, [&] { calledAt.push_back(Time::time); });
    // Alone, the first collection would be done at about 0.53 s. The second starts at 0.3 s and
    // its last icon lands near 0.3 + 0.21 + 0.5 = 1.01 s, so the first callback is held back by
    // roughly half a second.
    RunFor(0.3);
    double lastLanding = 0;
    fly->Collect(8, {0, 0, 0}, [&] { calledAt.push_back(Time::time); });
    double last = fly->coinFake;
    for (int i = 0; i < 120; ++i) {
        Step();
        if (fly->coinFake < last) lastLanding = Time::time;
        last = fly->coinFake;
    }
    ASSERT_EQ(calledAt.size(), 2u);
    // The margin allows a callback in the same frame as the last landing.
    EXPECT_GE(calledAt[0], lastLanding - 1e-6) << "the short collection waits for the long one";
    EXPECT_GE(calledAt[1], lastLanding - 1e-6);
    EXPECT_NEAR(fly->coinFake, 0, 1e-9);
}

TEST_F(FlyViewTest, WithoutATargetIconsLandWhereTheyAreAndLaterCollectionsStillCallBack) {
    struct Case {
        const char* name;
        bool dropBeforeStart;  // no target at all, or the target goes away mid-flight
    };
    for (const Case c : {Case{"no target", true}, Case{"target destroyed in flight", false}}) {
        SCOPED_TRACE(c.name);
        GameObject* spare = Scene::Current().CreateObject("SpareTarget");
        spare->transform()->SetParent(flying->parent());
        fly->SetTargetTran(c.dropBeforeStart ? nullptr : spare->transform());
        int first = 0, later = 0;
        fly->Collect(3, {0, 0, 0}, [&] { ++first; });
        // At 0.2 s the three icons have left and none has landed, so destroying the target hits
        // them in mid-flight.
        RunFor(0.2);
        if (!c.dropBeforeStart) GameObject::Destroy(spare);
        RunFor(1);
        EXPECT_EQ(first, 1);
        EXPECT_TRUE(fly->listFlyObj.empty());
        EXPECT_NEAR(fly->coinFake, 0, 1e-9);
        // No new target is set in between, so this collection also has to finish without one.
        fly->Collect(2, {0, 0, 0}, [&] { ++later; });
        RunFor(1);
        EXPECT_EQ(later, 1) << "a later collection does not wait on the lost one";
        // In the first case the spare was never used as a target and still exists; it is removed
        // so the next case starts without a leftover.
        if (c.dropBeforeStart) GameObject::Destroy(spare);
        Step();
    }
}

TEST_F(FlyViewTest, IconsLandOnAMovingTarget) {
    Transform* target = fly->targetTrans.Get();
    ASSERT_NE(target, nullptr);
    Vec3 landedAt{};
    bool arrived = false;
    GameObject* icon = Templates::Clone(fly->coinFlyObj->gameObject(), flying);
    icon->SetActive(true);
    icon->transform()->SetPosition({-3, -5, 0});
    ObjFly* obj = icon->GetComponent<ObjFly>();
    obj->FlyTo(target, 0.5f, [&] {
        arrived = true;
        landedAt = icon->transform()->position();
    }, 1);
    // The target moves before each Step and the loop stops on arrival, so its position afterwards
    // is the one the icon landed on. In 0.5 s it travels about 1.5 units along x, so an icon aimed
    // at the starting point would miss clearly.
    for (int i = 0; i < 45 && !arrived; ++i) {
        Vec3 p = target->position();
        target->SetPosition({p.x + 0.05f, p.y - 0.03f, p.z});
        Step();
    }
    ASSERT_TRUE(arrived);
    EXPECT_NEAR(landedAt.x, target->position().x, 1e-4);
    EXPECT_NEAR(landedAt.y, target->position().y, 1e-4);
}

TEST_F(FlyViewTest, StraightFlightEndsOnItsPointAndANewFlightReplacesTheOld) {
    GameObject* icon = Templates::Clone(fly->coinFlyObj->gameObject(), flying);
    icon->SetActive(true);
    icon->transform()->SetPosition({0, 0, 5});
    ObjFly* obj = icon->GetComponent<ObjFly>();
    int first = 0, second = 0;
    obj->FlyTo(Vec3{4, 4, 0}, 0.5f, [&] { ++first; });
    RunFor(0.2);
    obj->FlyTo(Vec3{-2, 1, 0}, 0.2f, [&] { ++second; });
    // Together with the first 0.2 s this passes the 0.5 s at which the replaced flight would have
    // landed, so its silence is a real result.
    RunFor(0.6);
    EXPECT_EQ(first, 0) << "the replaced flight never calls back";
    EXPECT_EQ(second, 1);
    EXPECT_FLOAT_EQ(icon->transform()->position().x, -2);
    EXPECT_FLOAT_EQ(icon->transform()->position().y, 1);
    // The icon started at z = 5 and both goals have z = 0, so only x and y are taken from the
    // goal.
    EXPECT_FLOAT_EQ(icon->transform()->position().z, 5) << "flights leave z alone";
}

}  // namespace
