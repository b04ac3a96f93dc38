// The vehicle shop: owned vehicles on first launch, choosing one, cells and preview.
#include <gmock/gmock.h>

#include "foundation/EventDispacher.h"
#include "foundation/EventName.h"
#include "RoomsTestSupport.h"
#include "platform/ui/SkeletonGraphic.h"
#include "shop/ShopUnlockPopup.h"

using namespace rooms_test;
using ::testing::ElementsAre;

namespace {

// Reads the shop's state from what its cells show: "Test/off" is locked, "Test/active" owned,
// "Test/on" the vehicle in use.
class VehicleShopTest : public RoomsTest {
protected:
    std::string CellSprite(const std::string& name) const {
        return Find(VehicleCellPath(name))->GetComponent<engine::Image>()->sprite.path;
    }
    // Looks at the marker's own flag and ignores its parents, so it also works while the shop is
    // still closed.
    bool Marker(const std::string& name, const std::string& marker) const {
        return Find(VehicleCellPath(name) + "/" + marker)->activeSelf();
    }
    // The graphic may have no animation state yet, so that case gives an empty string, as does an
    // empty track.
    std::string PreviewAnim() const {
        auto* g = Find("Canvas/RoomShopPopup/Preview")->GetComponent<engine::SkeletonGraphic>();
        auto* e = g->AnimationState() ? g->AnimationState()->GetCurrent(0) : nullptr;
        return e && e->Animation() ? e->Animation()->name : "";
    }
    // Goes through the room screen because the button that opens the shop is on it. Call
    // BuildScene first.
    void OpenShop() {
        Popup()->OnOpen(false);
        Step(2);
        TapUi("RoomPopup/UI/Shop");
        Step(40);  // faded in
    }

public:
    int changes_ = 0;
    // Public because the test bodies are classes derived from this one, and C++ does not let them
    // take &VehicleShopTest::CountChange if the member is protected.
    void CountChange() { ++changes_; }
};

// The shop is never opened here: ownership, sprites and markers must already be right once the
// scene is built.
TEST_F(VehicleShopTest, FirstLaunchOwnsTheFirstVehicleAndRidesNormal) {
    BuildScene();
    ASSERT_NE(Shop()->CurrentVehicle.Get(), nullptr);
    EXPECT_EQ(Shop()->CurrentVehicle->Data->VehicleID, VehicleType::Normal);
    EXPECT_THAT(Shop()->ListVehicleActives, ElementsAre(VehicleType::Normal));
    EXPECT_THAT(SectionSettings::GetListVehicleActives(), ElementsAre(VehicleType::Normal));
    EXPECT_EQ(CellSprite("Normal"), "Test/on");
    EXPECT_TRUE(Marker("Normal", "Tick"));
    EXPECT_EQ(CellSprite("Skateboard"), "Test/off");
    EXPECT_TRUE(Marker("Skateboard", "Ads"));
    EXPECT_TRUE(Marker("Scooter", "Coin"));
    EXPECT_TRUE(Marker("Car", "Bonus"));
    EXPECT_FALSE(Marker("Car", "Tick"));
}

TEST_F(VehicleShopTest, ChoosingAnOwnedVehicleMakesItCurrentStoresItAndRefreshesThePreview) {
    // Stored before BuildScene so that it is found on loading. Vehicle2 is the vehicle of the
    // Scooter cell, so Scooter is owned while Normal is missing from the list.
    SectionSettings::SetListVehicleActives({VehicleType::Vehicle2});
    BuildScene();
    // The first cell's vehicle goes to the front of a stored list that lacks it.
    EXPECT_THAT(SectionSettings::GetListVehicleActives(), ElementsAre(VehicleType::Normal, VehicleType::Vehicle2));
    OpenShop();
    EXPECT_TRUE(Shop()->gameObject()->activeSelf());
    EXPECT_EQ(Shop()->CurrentVehicle->Data->VehicleID, VehicleType::Normal);  // opening changes nothing
    EXPECT_EQ(PreviewAnim(), "idle");

    // Added after the shop has opened, so the count covers just the tap on Scooter. It is removed
    // straight after, which keeps the later taps out and leaves no callback to a fixture that is
    // gone.
    EventDispacher::AddListener(EventName::On_Vehicle_Changed, Callback::Bind(this, &VehicleShopTest::CountChange));
    TapUi(VehicleCellPath("Scooter"));
    EventDispacher::RemoveListener(EventName::On_Vehicle_Changed, Callback::Bind(this, &VehicleShopTest::CountChange));
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(Shop()->CurrentVehicle->Data->VehicleID, VehicleType::Vehicle2);
    // The choice is stored as the name of the enum value, not as a number.
    EXPECT_EQ(engine::Prefs::Get().GetString(SectionSettings::CurrentVehicleDataKey), "Vehicle2");
    EXPECT_EQ(CellSprite("Scooter"), "Test/on");
    EXPECT_TRUE(Marker("Scooter", "Tick"));
    // The vehicle given up stays owned, so its cell goes to the unlocked sprite and not back to
    // the locked one.
    EXPECT_EQ(CellSprite("Normal"), "Test/active");
    EXPECT_FALSE(Marker("Normal", "Tick"));
    EXPECT_EQ(PreviewAnim(), "scooter-idle");

    // The current vehicle and locked coin or bonus vehicles ignore taps.
    TapUi(VehicleCellPath("Scooter"));
    // Car is not in the owned list and carries the bonus marker, so this tap must leave both the
    // choice and the list alone.
    TapUi(VehicleCellPath("Car"));
    EXPECT_EQ(Shop()->CurrentVehicle->Data->VehicleID, VehicleType::Vehicle2);
    EXPECT_THAT(Shop()->ListVehicleActives, ElementsAre(VehicleType::Normal, VehicleType::Vehicle2));

    // The stored choice is restored on the next launch.
    Relaunch();
    BuildScene();
    EXPECT_EQ(Shop()->CurrentVehicle->Data->VehicleID, VehicleType::Vehicle2);
}

TEST_F(VehicleShopTest, ALockedVideoVehicleWithoutACompletedVideoStaysLocked) {
    BuildScene();
    OpenShop();
    TapUi(VehicleCellPath("Skateboard"));
    // Half a second more, so that an unlock arriving some frames after the tap would be noticed.
    Step(30);
    EXPECT_EQ(Shop()->CurrentVehicle->Data->VehicleID, VehicleType::Normal);
    EXPECT_THAT(Shop()->ListVehicleActives, ElementsAre(VehicleType::Normal));
    EXPECT_TRUE(Marker("Skateboard", "Ads"));
}

TEST_F(VehicleShopTest, TheVehicleTabToggleShowsTabAndPreviewAndCloseHidesTheScreen) {
    BuildScene();
    OpenShop();
    engine::GameObject* tab = Find("Canvas/RoomShopPopup/Tab");
    engine::GameObject* preview = Find("Canvas/RoomShopPopup/Preview");
    auto* toggle = Find("Canvas/RoomShopPopup/VehicleToggle")->GetComponent<engine::Toggle>();
    // Set directly instead of by a tap; the toggle's onValueChanged call passes the change on to
    // the shop, with no frame needed in between.
    toggle->SetIsOn(false);
    EXPECT_FALSE(tab->activeSelf());
    EXPECT_FALSE(preview->activeSelf());
    toggle->SetIsOn(true);
    EXPECT_TRUE(tab->activeSelf());
    EXPECT_TRUE(preview->activeSelf());
    // No frame is stepped before the checks, so closing has to deactivate the object and reset
    // alpha to 0 within the call, without a fade.
    Shop()->OnClose();
    EXPECT_FALSE(Shop()->gameObject()->activeSelf());
    EXPECT_EQ(Shop()->GetComponent<engine::CanvasGroup>()->alpha, 0.0f);
}

}  // namespace

namespace {

class RandomOfferTest : public rooms_test::RoomsTest {};

TEST_F(RandomOfferTest, AQuickReopenStillHidesTheDeclineButtonForThreeSeconds) {
    BuildScene();
    // The popup is not part of SceneJson, so it is loaded from its own template and placed under
    // the scene's canvas.
    engine::InstantiateResult r = engine::Templates::Instantiate("Screens/ShopUnlockPopup", Find("Canvas")->transform());
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    auto* popup = r.root->GetComponent<ShopUnlockPopup>();
    ASSERT_NE(popup, nullptr);
    engine::Transform* loseIt = r.root->transform()->Find("Panel/LoseIt");
    ASSERT_NE(loseIt, nullptr);

    popup->OnOpen();
    StepSeconds(2.5f);
    // Closed 2.5 s into the first opening. A grow left over from it would land at 3 s, half a
    // second after the reopening, and the check at 1 s would see it.
    popup->OnClose();
    popup->OnOpen();  // reopened at once: the first opening's grow must not land 0.5 s from now
    StepSeconds(1.0f);
    EXPECT_EQ(loseIt->localScale().x, 0.0f) << "the decline button grew early";
    // Now 3.6 s after the reopening: the three-second wait is over and the button has had 0.6 s to
    // reach full size.
    StepSeconds(2.6f);
    EXPECT_NEAR(loseIt->localScale().x, 1.0f, 1e-4f);

    // Opened again without closing, with the button at full size. The final check for 0 therefore
    // also needs this call to shrink it back.
    popup->OnOpen();
    StepSeconds(0.5f);
    popup->OnClose();
    // Runs well past the three seconds, so a grow that survived closing would have shown by now.
    StepSeconds(4.0f);
    EXPECT_EQ(loseIt->localScale().x, 0.0f) << "a closed popup's grow stays cancelled";
}

}  // namespace
