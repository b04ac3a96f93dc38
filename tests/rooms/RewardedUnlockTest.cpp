// Unlocking by rewarded video, through the real service layer and its simulated networks: a
// watched video unlocks, a skipped one leaves everything as it was.
#include <gmock/gmock.h>

#include "foundation/EventDispacher.h"
#include "foundation/EventName.h"
#include "standins/AdBreak.h"
#include "services/AdsManager.h"
#include "services/CrossAdsManager.h"
#include "services/ServicesManager.h"
#include "RoomsTestSupport.h"

using namespace rooms_test;
using ::testing::ElementsAre;

namespace {

// Runs unlocks by rewarded video against a simulated ad break, for a room item and for a vehicle.
// SetUp starts the real services, builds the scene and opens the popup only after a rewarded ad
// reports ready. The tests then tap a cell, wait for the break, skip or watch it, and compare the
// lists, the saved settings and the objects shown. Each test skips first and watches second on the
// same cell, so it also shows that a skip leaves the offer open.
class RewardedUnlockTest : public RoomsTest {
public:
    int changes = 0;
    void CountChange() { ++changes; }

protected:
    void SetUp() override {
        RoomsTest::SetUp();
        TORVALE::AdsManager::ResetForTests();
        TORVALE::ServicesManager::ResetForTests();
        TORVALE::CrossAdsManager::ResetForTests();
        engine::Device::SetResourcesRoot(LOOPROOM_RESOURCES_DIR);
        engine::Device::SetDataPath(dir_.string());
        engine::Device::SetReachabilityOverride(true);
        engine::ServicesOptions options;
        options.resourcesRoot = LOOPROOM_RESOURCES_DIR;
        options.dataDir = dir_.string();
        options.deterministic = true;
        std::string error;
        // A fatal failure here leaves SetUp early: gtest then skips the test body but still runs
        // TearDown.
        ASSERT_NE(engine::Services::Begin(options, &error), nullptr) << error;
        auto r = engine::Templates::Instantiate("Services/Services");
        ASSERT_NE(r.root, nullptr);
        BuildScene();
        // Without a ready ad the taps in the tests could bring up no break, so up to 20 seconds
        // (1200 frames) are spent waiting.
        ASSERT_TRUE(StepUntil([] { return TORVALE::AdsManager::Instance()->IsRewardedAdReady(); }, 20));
        Popup()->OnOpen(false);
        Step(2);
    }
    void TearDown() override {
        Relaunch();
        engine::AdBreak::Abort();
        engine::Services::End();
        // Clears the forced reachability, which is global and would otherwise reach into later
        // tests.
        engine::Device::SetReachabilityOverride(std::nullopt);
        TORVALE::AdsManager::ResetForTests();
        TORVALE::ServicesManager::ResetForTests();
        TORVALE::CrossAdsManager::ResetForTests();
        RoomsTest::TearDown();
    }
    template <class F>
    bool StepUntil(F done, float seconds) {
        // Sixty frames count as one second. The condition is tested before each frame and once
        // more after the last, so a result reached on the final frame still counts.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    // Taps `path`, waits for the video and watches or leaves it.
    void TapAndFinishVideo(const std::string& path, bool watch) {
        TapUi(path);
        ASSERT_TRUE(StepUntil([] { return engine::AdBreak::Active(); }, 5));
        if (watch) engine::AdBreak::Watch();
        else engine::AdBreak::Skip();
        Step(30);
    }
};

TEST_F(RewardedUnlockTest, AWatchedVideoUnlocksAndPlacesTheItemASkippedOneLeavesItLocked) {
    TapAndFinishVideo(CellPath(102), false);
    EXPECT_THAT(Popup()->ListRoomUnlocks, ElementsAre(101, 103, 104, 105, 203, 301));
    EXPECT_FALSE(Item("SofaB")->gameObject()->activeSelf());

    TapAndFinishVideo(CellPath(102), true);
    // ElementsAre checks order too: the new id must be appended at the end.
    EXPECT_THAT(Popup()->ListRoomUnlocks, ElementsAre(101, 103, 104, 105, 203, 301, 102));
    // 101 drops out as 102 comes in, because the two sofas replace each other.
    EXPECT_THAT(Popup()->ListRoomActives, ElementsAre(103, 104, 105, 203, 301, 102));
    EXPECT_EQ(SectionSettings::GetListRoomUnlocks(), Popup()->ListRoomUnlocks);
    EXPECT_TRUE(Item("SofaB")->gameObject()->activeSelf());
    EXPECT_FALSE(Item("SofaA")->gameObject()->activeSelf());
    EXPECT_TRUE(Find(CellPath(102) + "/Current")->activeSelf());
}

TEST_F(RewardedUnlockTest, AWatchedVideoMakesAVideoVehicleOwnedAndCurrentASkippedOneChangesNothing) {
    Popup()->ClickShop();
    Step(40);
    EventDispacher::AddListener(EventName::On_Vehicle_Changed, Callback::Bind(this, &RewardedUnlockTest::CountChange));
    TapAndFinishVideo(VehicleCellPath("Skateboard"), false);
    EXPECT_EQ(changes, 0);
    EXPECT_THAT(Shop()->ListVehicleActives, ElementsAre(VehicleType::Normal));
    EXPECT_EQ(SectionSettings::CurrentVehicleActive(), VehicleType::Normal);

    TapAndFinishVideo(VehicleCellPath("Skateboard"), true);
    // The listener points at this fixture, so it has to go before the fixture is destroyed.
    EventDispacher::RemoveListener(EventName::On_Vehicle_Changed, Callback::Bind(this, &RewardedUnlockTest::CountChange));
    EXPECT_EQ(changes, 1);
    EXPECT_THAT(Shop()->ListVehicleActives, ElementsAre(VehicleType::Normal, VehicleType::Vehicle1));
    EXPECT_THAT(SectionSettings::GetListVehicleActives(), ElementsAre(VehicleType::Normal, VehicleType::Vehicle1));
    EXPECT_EQ(SectionSettings::CurrentVehicleActive(), VehicleType::Vehicle1);
    EXPECT_TRUE(Find(VehicleCellPath("Skateboard") + "/Tick")->activeSelf());
    EXPECT_FALSE(Find(VehicleCellPath("Skateboard") + "/Ads")->activeSelf());
}

}  // namespace
