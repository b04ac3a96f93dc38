// Start-up of the game controller, level records and level loading.
#include "GameplayFixture.h"

#include "foundation/SectionSettings.h"

using namespace gameplay_test;

namespace {

// Drives the game controller in the fixture's main scene: a test calls BuildMain, acts through gc,
// and reads back live objects, engine settings or stored preferences. Level records are written
// during BuildMain, so they can be checked without a frame, while destroyed levels need a Step
// before they leave their parent. The parameterised suites add a parameter interface to this same
// fixture.
class GameControllerTest : public GameplayTest {
protected:
    // The test templates mark their number in their input manager's swipe threshold.
    int LoadedTemplate() const {
        auto* o = gc->CurrentLevelObject.Get();
        // 0 stands for no live level; the expected template numbers start at 1.
        return o ? static_cast<int>(o->GetComponent<InputManager>()->swipeThreshold) : 0;
    }
    engine::Transform* Levels() const { return engine::Scene::Current().Find("Main/Levels")->transform(); }
};

struct LoadCase {
    int asked, loaded;
};
class LoadLevelClamps : public GameControllerTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadLevelClamps, IntoTheLevelsThatExist) {
    BuildMain();
    gc->LoadLevel(GetParam().asked);
    EXPECT_EQ(LoadedTemplate(), GetParam().loaded);
    EXPECT_EQ(gc->CurrentLevelID, GetParam().loaded);
    EXPECT_EQ(gc->CurrentLevelObject->name(), "Level_" + std::to_string(GetParam().loaded));
    // The two handles must agree: the Level component has to sit on the very object that was
    // loaded.
    EXPECT_EQ(gc->CurrentLevel.Get(), gc->CurrentLevelObject->GetComponent<Level>());
}
// Eight levels exist: 0 and -3 are raised to 1, while 9 and 40 are lowered to 8.
INSTANTIATE_TEST_SUITE_P(Numbers, LoadLevelClamps,
                         ::testing::Values(LoadCase{0, 1}, LoadCase{-3, 1}, LoadCase{1, 1}, LoadCase{3, 3}, LoadCase{7, 7},
                                           LoadCase{8, 8}, LoadCase{9, 8}, LoadCase{40, 8}));

TEST_F(GameControllerTest, LoadingReplacesTheLiveLevelAndDestroyKeepsTheNumber) {
    BuildMain();
    gc->LoadLevel(2);
    Step();
    gc->LoadLevel(3);
    // Level_2 is gone once this frame has run, which leaves Level_3 as the one child.
    Step();
    ASSERT_EQ(Levels()->childCount(), 1);
    EXPECT_EQ(Levels()->GetChild(0)->gameObject()->name(), "Level_3");
    EXPECT_EQ(gc->CurrentLevelID, 3);

    gc->DestroyLevel();
    // Both handles are empty at once, but the child count is checked after a Step, when the
    // destroyed object has left.
    EXPECT_FALSE(gc->CurrentLevel);
    EXPECT_FALSE(gc->CurrentLevelObject);
    EXPECT_EQ(gc->CurrentLevelID, 3);
    Step();
    EXPECT_EQ(Levels()->childCount(), 0);
    gc->DestroyLevel();  // nothing live: only clears
    EXPECT_EQ(gc->CurrentLevelID, 3);
}

struct AspectCase {
    const char* name;
    float w, h;
    float match;
};
class ScalerMatch : public GameControllerTest, public ::testing::WithParamInterface<AspectCase> {};

TEST_P(ScalerMatch, FollowsTheRoundedAspect) {
    // Set before the scene is built, so that start-up already sees this screen size.
    engine::Camera::screenPixels = {GetParam().w, GetParam().h};
    BuildMain();
    Step();
    auto* scaler = engine::Scene::Current().Find("Main/Canvas")->GetComponent<engine::CanvasScaler>();
    EXPECT_EQ(scaler->matchWidthOrHeight, GetParam().match);
    EXPECT_FALSE(engine::Input::multiTouchEnabled);
    EXPECT_EQ(engine::Time::targetFrameRate, 60);
    // This flag is static and start-up cleared it, so it is put back for later tests.
    engine::Input::multiTouchEnabled = true;
}
// 1080 / 2340 rounds to 0.46 and gives match 0; 1080 / 1920 = 0.5625 rounds to 0.56 and gives 1.
// At exactly 0.50 neither applies, so the 0.3 from MainTemplate stays.
INSTANTIATE_TEST_SUITE_P(Screens, ScalerMatch,
                         ::testing::Values(AspectCase{"Tall_0_46_MatchesWidth", 1080, 2340, 0},
                                           AspectCase{"Standard_0_56_MatchesHeight", 1080, 1920, 1},
                                           AspectCase{"Exactly_0_50_KeepsSceneValue", 1080, 2160, 0.3f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameControllerTest, FreshStoreMarksTheFirstRecordUnlockedAndNothingElse) {
    BuildMain(false);
    auto& prefs = engine::Prefs::Get();
    // The fallback of -1 tells a missing key from a stored value.
    EXPECT_EQ(prefs.GetInt("LevelStatusKey0", -1), 2);
    for (int i = 1; i < 8; ++i) EXPECT_FALSE(prefs.HasKey("LevelStatusKey" + std::to_string(i))) << i;
    EXPECT_FALSE(prefs.HasKey("LastLevelKey"));
    EXPECT_EQ(gc->CurrentLevelID, 1);
    ASSERT_EQ(gc->Levels.size(), 8u);
    // A record with no stored key reads as locked.
    EXPECT_EQ(gc->Levels[1].State(), LevelState::Lock);
}

TEST_F(GameControllerTest, UnlockAllSwitchMarksEveryRecordPassed) {
    BuildMain(true);
    auto& prefs = engine::Prefs::Get();
    // With the switch on, the last level is stored too and becomes the current one, where a fresh
    // store starts at level 1 and has no such key.
    EXPECT_EQ(prefs.GetInt("LastLevelKey", -1), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(prefs.GetInt("LevelStatusKey" + std::to_string(i), -1), 3) << i;
    EXPECT_EQ(gc->CurrentLevelID, 8);
}

TEST_F(GameControllerTest, ChangeStateTakesAnyValue) {
    BuildMain();
    // The order is deliberately not that of play: any of these states may follow another, with no
    // transition check.
    for (GameState s : {GameState::Finish, GameState::Ready, GameState::UI, GameState::GamePlay}) {
        gc->ChangeState(s);
        EXPECT_TRUE(gc->IsState(s));
    }
}

TEST_F(GameControllerTest, SingletonFindsTheSceneObjectOrMakesOne) {
    BuildMain();
    EXPECT_EQ(GameController::Instance()->gameObject()->name(), "GameController");
    // Takes away the scene's controller, so gc is not used from here on. Instance() then makes a
    // new object, unlike ServiceProbe, which returns null once its instance was destroyed.
    engine::Scene::Current().Clear();
    GameController* made = GameController::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject()->name(), "GameController (Singleton)");
    EXPECT_EQ(GameController::Instance(), made);
}

}  // namespace
