// Singletons, delays, rounding, skeleton lookups, layer masks, scroll focus and the object pool.
#include "GameplayFixture.h"

#include <algorithm>

#include "foundation/ObjectPooling/ObjectPoolDespawn.h"
#include "foundation/ObjectPooling/ObjectPoolManager.h"
#include "foundation/ScrollViewUntil.h"
#include "foundation/Singleton.h"
#include "foundation/TaskUtil.h"
#include "foundation/Utility.h"
#include "platform/device/Log.h"

using namespace gameplay_test;
using namespace engine;

namespace {

// Runs foundation helpers on a simulated frame loop: a scene test makes objects, calls a helper,
// advances 1/60 s frames with Step or Steps, then checks the objects, the timing or the log.
// Delays and destruction take effect while a frame runs, so the Step between an action and its
// check is part of the test. Foundation collects log lines through a sink and resets the probe's
// singleton state, which belongs to the class and would otherwise outlive a test. Pool also builds
// the main scene, because it takes the pool manager from the game controller. The rounding and
// layer mask suites need no scene.
class ServiceProbe : public TORVALE::Singleton<ServiceProbe> {
    LR_COMPONENT(ServiceProbe)
};
LR_REGISTER_COMPONENT(ServiceProbe, Behaviour);

class Foundation : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        // One test ends the class for good by destroying its instance, after which Instance()
        // returns null; without this reset a later test would start in that state.
        TORVALE::Singleton<ServiceProbe>::ResetForTests();
        // The lambda captures this, so the sink must be removed in TearDown before the fixture and
        // its lines go away.
        sink = Log::AddSink([this](Log::Level l, std::string_view m) { lines.push_back({l, std::string(m)}); });
    }
    void TearDown() override {
        Log::RemoveSink(sink);
        GameplayTest::TearDown();
    }
    // Makes a new object at each call, so a test can switch one owner off without touching
    // another.
    Behaviour* Owner() {
        GameObject* o = Scene::Current().CreateObject("Owner");
        return o->AddComponent<ServiceProbeHolder>();
    }
    // The smallest concrete Behaviour: something for delays and coroutines to be tied to, with no
    // behaviour of its own.
    struct ServiceProbeHolder : Behaviour {
        const char* TypeName() const override { return "Holder"; }
    };
    std::vector<std::pair<Log::Level, std::string>> lines;
    int sink = 0;
};

TEST_F(Foundation, ServiceSingletonDuplicateRemovesItselfAndOnlyTheInstanceEndsTheClass) {
    ServiceProbe* first = ServiceProbe::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "ServiceProbe");
    EXPECT_TRUE(first->gameObject()->dontDestroyOnLoad());
    EXPECT_EQ(ServiceProbe::Instance(), first);

    // Adding the component by hand gets round Instance() and so makes a true duplicate while the
    // first is alive.
    Scene::Current().CreateObject("Second")->AddComponent<ServiceProbe>();
    Step();  // the duplicate is destroyed at the end of the frame
    EXPECT_EQ(Scene::Current().Find("Second"), nullptr);
    EXPECT_EQ(ServiceProbe::Instance(), first) << "a removed duplicate must not end the class";

    // Destroying the registered instance, unlike the duplicate, ends the class: Instance() then
    // logs a warning and returns null instead of making a new object.
    GameObject::Destroy(first->gameObject());
    Step();
    EXPECT_EQ(ServiceProbe::Instance(), nullptr);
    bool warned = false;
    // Other lines may be logged too, so the loop looks for one entry that matches in both level
    // and full text.
    for (auto& [level, text] : lines)
        warned |= level == Log::Level::Warning &&
                  text == "[Singleton] Instance 'TORVALE::ServiceProbe' already destroyed on application quit. Won't create again - returning null.";
    EXPECT_TRUE(warned);
}

TEST_F(Foundation, DelayOfZeroRunsNextFrameAndDiesWithItsObject) {
    int ran = 0;
    Behaviour* owner = Owner();
    TaskUtil::Delay(owner, [&] { ++ran; }, 0);
    EXPECT_EQ(ran, 0);
    Step();
    EXPECT_EQ(ran, 1);

    Behaviour* other = Owner();
    TaskUtil::Delay(other, [&] { ++ran; }, 0.5f);
    // 10 frames are about 0.17 s of the 0.5 s delay, so the callback is still pending when its
    // object is switched off.
    Steps(10);
    other->gameObject()->SetActive(false);
    Steps(60);
    other->gameObject()->SetActive(true);
    // The object has now been active for 70 frames, about 1.17 s, in total. The count staying at 1
    // shows that switching off cancels the delay rather than pausing it.
    Steps(60);
    EXPECT_EQ(ran, 1);
}

TEST_F(Foundation, TweenDelayFollowsScaledTime) {
    int ran = 0;
    // No owner is passed here, so unlike the test above nothing ties the delay to an object.
    TaskUtil::Delay(0.5f, [&] { ++ran; });
    Time::timeScale = 0.5f;
    Steps(45);  // 0.375 s of scaled time
    EXPECT_EQ(ran, 0);
    // 65 frames at half speed make about 0.54 s of scaled time, just past the 0.5 s delay.
    Steps(20);
    EXPECT_EQ(ran, 1);
    // The time scale is static and would slow later tests. The checks above are EXPECTs, which
    // carry on after a failure, so this line is still reached.
    Time::timeScale = 1;
}

TEST_F(Foundation, DelayToNextFrameRunsAtTheEndOfTheCurrentFrame) {
    int ran = 0;
    Utility::DelayToNextFrame(Owner(), [&] { ++ran; });
    EXPECT_EQ(ran, 0);
    Step();
    EXPECT_EQ(ran, 1) << "not a frame late";
    // A second frame shows that the callback runs once and is not repeated.
    Step();
    EXPECT_EQ(ran, 1);
}

struct RoundCase {
    float value;
    int digits;
    float expected;
};
class RoundTiesToEven : public ::testing::TestWithParam<RoundCase> {};
TEST_P(RoundTiesToEven, InSinglePrecision) {
    // Compares exactly, so the result must be the very float that the literal gives, not just a
    // close one.
    EXPECT_EQ(TaskUtil::Round(GetParam().value, GetParam().digits), GetParam().expected)
        << GetParam().value << " at " << GetParam().digits;
}
// A tie goes to the even neighbour: 1.25 at one digit scales to 12.5, which becomes 12 and so 1.2.
// 0.49999997 guards against rounding by adding 0.5, since that sum is already 1.0 in single
// precision and would give 1 instead of 0.
INSTANTIATE_TEST_SUITE_P(Values, RoundTiesToEven,
                         ::testing::Values(RoundCase{2.5f, 0, 2.0f}, RoundCase{3.5f, 0, 4.0f}, RoundCase{-2.5f, 0, -2.0f},
                                           RoundCase{-3.5f, 0, -4.0f}, RoundCase{1.25f, 1, 1.2f}, RoundCase{0.5625f, 2, 0.56f},
                                           RoundCase{0.4615f, 2, 0.46f}, RoundCase{0.125f, 2, 0.12f},
                                           RoundCase{0.49999997f, 0, 0.0f}, RoundCase{-1.7f, 0, -2.0f}, RoundCase{2.4f, 0, 2.0f}));

TEST_F(Foundation, AnimationLookupsReadTheSkeletonData) {
    // Created dormant so that the skeleton data is in place before the graphic goes live.
    GameObject* o = Scene::Current().CreateDormant("Dancer");
    auto* g = o->AddComponent<SkeletonGraphic>();
    g->SetSkeletonDataAsset({"TestBeats/A", Assets::LoadData<SkeletonDataAsset>("TestBeats/A")});
    Scene::Current().MakeLive(o, nullptr);
    EXPECT_FLOAT_EQ(Utility::GetAnimationDuration(g, "dance"), 2.0f);
    EXPECT_FLOAT_EQ(Utility::GetAnimationEventTime(g, "dance", "hit"), 1.25f);
    EXPECT_FLOAT_EQ(Utility::GetAnimationEventTime(g, "dance", "beat"), 0.0f);
    EXPECT_FLOAT_EQ(Utility::GetAnimationEventTime(g, "idle-1", "hit"), 0.0f);
    // An unknown animation name gives 0 rather than an error.
    EXPECT_FLOAT_EQ(Utility::GetAnimationDuration(g, "nope"), 0.0f);

    Utility::DOColor(g, Color{1, 0, 0, 0.5f}, 0.5f);
    // The 0.5 s tween takes 30 frames; one more lets it reach its end value, alpha included.
    Steps(31);
    EXPECT_EQ(g->GetColor(), (Color{1, 0, 0, 0.5f}));
}

struct MaskCase {
    int mask, layer;
    bool in;
};
class LayerInMask : public ::testing::TestWithParam<MaskCase> {};
TEST_P(LayerInMask, TestsTheLayersBit) { EXPECT_EQ(Utility::IsLayerInMask(GetParam().mask, GetParam().layer), GetParam().in); }
// Layer 35 counts as layer 3, because 35 - 32 = 3. Shifting a 32-bit int by 35 is undefined in
// C++, so the wrap has to come from the helper.
INSTANTIATE_TEST_SUITE_P(Masks, LayerInMask,
                         ::testing::Values(MaskCase{1 << 5, 5, true}, MaskCase{1 << 5, 4, false}, MaskCase{~0, 0, true},
                                           MaskCase{~0, 31, true},  // the sign bit is still a layer
                                           MaskCase{1 << 3, 35, true}, MaskCase{0, 0, false}));

TEST_F(Foundation, ScrollFocusCentresAPointAndLeavesAnAxisThatCannotScroll) {
    GameObject* viewObj = Scene::Current().CreateObject("View", nullptr, true);
    viewObj->rectTransform()->sizeDelta = {400, 400};
    GameObject* content = Scene::Current().CreateObject("Content", viewObj->transform(), true);
    content->rectTransform()->sizeDelta = {1400, 300};  // wider than the view, lower than it
    auto* view = viewObj->AddComponent<ScrollRect>();
    view->content = content->rectTransform();
    view->horizontal = true;
    view->vertical = true;
    // The content is 300 high in a 400 high view, so there is no vertical range to scroll; the y
    // result must be the position held before the call.
    Vec2 before = view->normalizedPosition();
    Vec2 p = ScrollViewUntil::CalculateFocusedScrollPosition(view, Vec2{700, 150});
    EXPECT_FLOAT_EQ(p.x, 0.5f);  // (700 - 200) / (1400 - 400)
    EXPECT_FLOAT_EQ(p.y, before.y);
    EXPECT_FLOAT_EQ(ScrollViewUntil::CalculateFocusedScrollPosition(view, Vec2{100, 0}).x, 0.0f);  // clamped

    // Starts at the left end. The target is (1200 - 200) / 1000 = 1, the right end, so the routine
    // has the full range to cross.
    view->SetNormalizedPosition({0, 0});
    viewObj->AddComponent<ServiceProbeHolder>()->StartCoroutine(
        ScrollViewUntil::FocusAtPointRoutine(view, Vec2{1200, 150}, 2.0f));
    // 15 frames are 0.25 s and the 20 below bring it to about 0.58 s: past the middle at the first
    // check, exactly on the target at the second.
    Steps(15);
    EXPECT_GT(view->normalizedPosition().x, 0.5f);
    Steps(20);
    EXPECT_FLOAT_EQ(view->normalizedPosition().x, 1.0f);
}

class Pool : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        BuildMain();
        pool = gc->PoolManager.Get();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use pool
        // without checking it.
        ASSERT_NE(pool, nullptr);
    }
    ObjectPooling::ObjectPoolManager* pool = nullptr;
};

TEST_F(Pool, DespawnedObjectIsReusedByTheTemplateOfItsName) {
    GameObject* coinTemplate = Scene::Current().CreateObject("Coin");
    GameObject* used = Scene::Current().CreateObject("Coin");
    pool->DespawnObject(used);
    EXPECT_FALSE(used->activeSelf());
    EXPECT_EQ(pool->QueuedCount("Coin"), 1u);
    // Counted while the used coin waits in the queue; an unchanged count after the spawn proves
    // that no copy was made.
    const size_t objects = Scene::Current().ObjectCount();

    GameObject* spawned = pool->SpawnObject(coinTemplate, true);

    EXPECT_EQ(spawned, used);
    EXPECT_TRUE(spawned->activeSelf());
    EXPECT_EQ(Scene::Current().ObjectCount(), objects);
    EXPECT_EQ(pool->QueuedCount("Coin"), 0u);

    // The queue is empty now, so this spawn has to make a new object. It bears the template's
    // plain name, the key under which the queues are kept.
    GameObject* fresh = pool->SpawnObject(coinTemplate, Vec3{2, 3, 0}, Vec3{0, 0, 90}, true);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, used);
    EXPECT_EQ(fresh->name(), "Coin");
    EXPECT_EQ(fresh->transform()->position(), (Vec3{2, 3, 0}));
    pool->DespawnObject(nullptr);  // nothing
}

TEST_F(Pool, DestroyedQueuedObjectIsSkippedWithAWarning) {
    std::vector<std::pair<Log::Level, std::string>> lines;
    const int sink = Log::AddSink([&](Log::Level l, std::string_view m) { lines.push_back({l, std::string(m)}); });
    GameObject* coinTemplate = Scene::Current().CreateObject("Coin");
    GameObject* queued = Scene::Current().CreateObject("Coin");
    pool->DespawnObject(queued);
    GameObject::Destroy(queued);
    // Lets the destruction take effect while the queue still holds its entry for the coin.
    Step();
    GameObject* spawned = pool->SpawnObject(coinTemplate, true);
    // Removed before the ASSERT, which returns at once on failure and would leave the log with a
    // lambda that refers to a dead local.
    Log::RemoveSink(sink);
    ASSERT_NE(spawned, nullptr);
    EXPECT_TRUE(spawned->activeSelf());
    EXPECT_EQ(pool->QueuedCount("Coin"), 0u);
    const std::pair<Log::Level, std::string> warning{
        Log::Level::Warning, "ObjectPoolManager: a destroyed 'Coin' was dequeued from the pool"};
    EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1) << "the warning names the template";
}

TEST_F(Pool, DespawnComponentReturnsItsObjectAfterTwoSecondsUnlessSwitchedOff) {
    GameObject* a = Scene::Current().CreateDormant("Spark");
    a->AddComponent<ObjectPooling::ObjectPoolDespawn>();
    Scene::Current().MakeLive(a, nullptr);
    GameObject* b = Scene::Current().CreateDormant("Spark");
    b->AddComponent<ObjectPooling::ObjectPoolDespawn>();
    Scene::Current().MakeLive(b, nullptr);
    // Both sparks have run 1 s of their two seconds when b is switched off.
    Steps(60);
    b->SetActive(false);  // after 1 s
    // 125 frames, about 2.08 s, have now passed. A count of 1 means that a came back and that b's
    // timer ended with its deactivation; otherwise there would be 2.
    Steps(65);
    EXPECT_EQ(pool->QueuedCount("Spark"), 1u);
    EXPECT_FALSE(a->activeSelf());
}

TEST_F(Pool, EmptyPoolWithoutATemplateDestroysEverythingAndForgetsTheNames) {
    // Three objects under two names: both coins share one queue, hence the count of 2.
    for (const char* n : {"Coin", "Coin", "Star"}) pool->DespawnObject(Scene::Current().CreateObject(n));
    EXPECT_EQ(pool->QueueNameCount(), 2u);
    pool->EmptyPool();
    EXPECT_EQ(pool->QueueNameCount(), 0u);
    // The names are forgotten at once, but the objects leave the scene when the frame has run.
    Step();
    EXPECT_EQ(Scene::Current().Find("Coin"), nullptr);
    EXPECT_EQ(Scene::Current().Find("Star"), nullptr);
}

}  // namespace
