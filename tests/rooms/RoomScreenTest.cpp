// The room screen: item lists on first and later launches, choosing items, bonus items, switching
// rooms, and the visit from a running level.
#include <gmock/gmock.h>

#include "gameplay/Level.h"
#include "platform/scene/AudioSource.h"
#include "rooms/RoomItem.h"
#include "RoomsTestSupport.h"

using namespace rooms_test;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

class RoomScreenTest : public RoomsTest {
protected:
    void Open(bool fromGameplay = false) {
        Popup()->OnOpen(fromGameplay);
        Step(2);  // the room starts on the frame after it is created
    }
    bool Active(const std::string& path) const {
        engine::GameObject* o = Find(path);
        return o && o->activeSelf();
    }
    std::string CellSprite(int id) const {
        auto* img = Find(CellPath(id))->GetComponent<engine::Image>();
        return img->sprite.path;
    }
    std::string Title() const { return Find("RoomPopup/UI/Title")->GetComponent<engine::Text>()->text; }
};

TEST_F(RoomScreenTest, FirstLaunchPlacesAndUnlocksEveryDefaultCellLaterLaunchesUseTheStoredLists) {
    ASSERT_TRUE(SectionSettings::FirstSetupRoom());
    BuildScene();
    EXPECT_THAT(Popup()->ListRoomActives, ElementsAre(101, 103, 104, 105, 203, 301));
    EXPECT_EQ(Popup()->ListRoomUnlocks, Popup()->ListRoomActives);
    EXPECT_EQ(SectionSettings::GetCurrentRoomActives(), Popup()->ListRoomActives);
    EXPECT_EQ(SectionSettings::GetListRoomUnlocks(), Popup()->ListRoomActives);
    EXPECT_TRUE(Logged("First Room Setup"));
    EXPECT_EQ(Popup()->RoomOpenID(), 1);
    // Cells are drawn from the lists at once: placed, and locked with its unlock-kind marker.
    EXPECT_TRUE(Active(CellPath(101) + "/Current"));
    EXPECT_EQ(CellSprite(101), "Test/on");
    EXPECT_TRUE(Active(CellPath(102) + "/Lock"));
    EXPECT_TRUE(Active(CellPath(102) + "/Video"));
    EXPECT_EQ(CellSprite(102), "Test/off");
    EXPECT_TRUE(Active(CellPath(201) + "/Bonus"));
    EXPECT_TRUE(Active(CellPath(302) + "/Coin"));

    // Next launch: what was stored, not the defaults.
    SectionSettings::SetListRoomActives({102, 103});
    SectionSettings::SetListRoomUnlocks({101, 102, 103});
    Relaunch();
    log_.clear();
    BuildScene();
    EXPECT_THAT(Popup()->ListRoomActives, ElementsAre(102, 103));
    EXPECT_THAT(Popup()->ListRoomUnlocks, ElementsAre(101, 102, 103));
    EXPECT_FALSE(Logged("First Room Setup"));
    EXPECT_EQ(CellSprite(101), "Test/active");  // unlocked, not placed: no marker
    EXPECT_FALSE(Active(CellPath(101) + "/Current"));
    EXPECT_FALSE(Active(CellPath(101) + "/Lock"));
    // A default cell locked by old stored lists shows the lock picture but no lock marker.
    EXPECT_EQ(CellSprite(104), "Test/off");
    EXPECT_FALSE(Active(CellPath(104) + "/Lock"));
}

TEST_F(RoomScreenTest, TappingAnUnlockedCellPlacesItsItemInPlaceOfItsGroupsPlacedOne) {
    SectionSettings::SetListRoomActives({101, 103, 104, 105});
    SectionSettings::SetListRoomUnlocks({101, 102, 103, 104, 105});
    BuildScene();
    Open();
    ASSERT_NE(CurrentRoom(), nullptr);
    EXPECT_TRUE(Item("SofaA")->gameObject()->activeSelf());
    EXPECT_FALSE(Item("SofaB")->gameObject()->activeSelf());

    TapUi(CellPath(102));
    EXPECT_THAT(Popup()->ListRoomActives, ElementsAre(103, 104, 105, 102));
    EXPECT_EQ(SectionSettings::GetCurrentRoomActives(), Popup()->ListRoomActives);
    EXPECT_FALSE(Item("SofaA")->gameObject()->activeSelf());
    EXPECT_TRUE(Item("SofaB")->gameObject()->activeSelf());
    EXPECT_TRUE(Active(CellPath(102) + "/Current"));
    EXPECT_FALSE(Active(CellPath(101) + "/Current"));
    EXPECT_EQ(CellSprite(101), "Test/active");

    // A placed cell ignores taps.
    TapUi(CellPath(102));
    EXPECT_THAT(Popup()->ListRoomActives, ElementsAre(103, 104, 105, 102));
}

TEST_F(RoomScreenTest, ALockedCellStaysLockedWithoutARewardAndCellsOfAnotherRoomChangeNothing) {
    BuildScene();
    Open();
    const auto before = Popup()->ListRoomActives;
    TapUi(CellPath(102));  // video cell: no video completes here
    EXPECT_EQ(Popup()->ListRoomActives, before);
    EXPECT_FALSE(Item("SofaB")->gameObject()->activeSelf());

    // Room 3's coin cell while room 1 is on view.
    auto* cell = Find(CellPath(302))->GetComponent<RoomCellView>();
    Popup()->ChangeItemOfRoom(cell, true);
    EXPECT_EQ(Popup()->ListRoomActives, before);
    EXPECT_EQ(Popup()->ListRoomUnlocks, before);
}

TEST_F(RoomScreenTest, ABonusIsPlacedOnlyInTheRoomOnViewAndAPendingOneInTheNextRoomThatStarts) {
    BuildScene();
    Open();
    // Room 1 has no bonus cells: the grant places nothing here and leaves the flag for later.
    Popup()->UnlockBonusCellItem();
    EXPECT_TRUE(SectionSettings::IsRoomBonusItemUnlock());
    EXPECT_THAT(Popup()->ListRoomActives, ElementsAre(101, 103, 104, 105, 203, 301));

    TapUi("RoomPopup/UI/Right");
    Step();
    EXPECT_FALSE(SectionSettings::IsRoomBonusItemUnlock());
    // Both bonus tubs unlocked; the later one in cell order is the one placed.
    EXPECT_THAT(Popup()->ListRoomActives, ElementsAre(101, 103, 104, 105, 203, 301, 202));
    EXPECT_THAT(Popup()->ListRoomUnlocks, UnorderedElementsAre(101, 103, 104, 105, 203, 301, 201, 202));
    EXPECT_FALSE(Item("TubA")->gameObject()->activeSelf());
    EXPECT_TRUE(Item("TubB")->gameObject()->activeSelf());
}

TEST_F(RoomScreenTest, ABonusGrantedWhileTheScreenIsClosedWaitsForTheNextRoom) {
    BuildScene();
    Popup()->UnlockBonusCellItem();
    EXPECT_TRUE(SectionSettings::IsRoomBonusItemUnlock());
    EXPECT_THAT(Popup()->ListRoomActives, ElementsAre(101, 103, 104, 105, 203, 301));
    Popup()->SetRoomOpenID(2);
    Open();
    EXPECT_FALSE(SectionSettings::IsRoomBonusItemUnlock());
    EXPECT_EQ(Popup()->ListRoomActives.back(), 202);
}

TEST_F(RoomScreenTest, SwitchingRoomsChangesTitleButtonsAndPanelAndStopsAtTheEnds) {
    BuildScene();
    Open();
    struct Expect {
        int room;
        const char* title;
        bool left, right;
    };
    auto check = [&](const Expect& e) {
        SCOPED_TRACE(e.title);
        ASSERT_NE(CurrentRoom(), nullptr);
        EXPECT_EQ(CurrentRoom()->ID, e.room);
        EXPECT_EQ(Title(), e.title);
        EXPECT_EQ(Active("RoomPopup/UI/Left"), e.left);
        EXPECT_EQ(Active("RoomPopup/UI/Right"), e.right);
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(Active("RoomPopup/UI/Room" + std::to_string(r) + "Tab"), r == e.room);
    };
    const Expect room1{1, "LIVING ROOM", false, true}, room2{2, "BATHROOM", true, true}, room3{3, "BEDROOM", true, false};
    check(room1);
    Popup()->OnLeftButtonClick();  // the button is hidden here; the call stays in room 1
    Step();
    check(room1);
    TapUi("RoomPopup/UI/Right");
    check(room2);
    TapUi("RoomPopup/UI/Right");
    check(room3);
    engine::GameObject* shown = Popup()->RoomObject();
    Popup()->OnRightButtonClick();
    Step();
    check(room3);
    Popup()->ChangeRoom(3);  // the room on view is not reloaded
    EXPECT_EQ(Popup()->RoomObject(), shown);
    TapUi("RoomPopup/UI/Left");
    check(room2);
    TapUi("RoomPopup/UI/Left");
    check(room1);
    // One room object at a time under the room parent.
    Step();
    EXPECT_EQ(Find("RoomPopup/RoomParent")->transform()->childCount(), 1);
}

TEST_F(RoomScreenTest, AVisitFromGameplayParksTheLevelMutedAndClosingBringsItBack) {
    BuildScene();
    auto* level = Find("Levels/Level_1")->GetComponent<Level>();
    auto* beat = Find("Levels/Level_1/Beat")->GetComponent<engine::AudioSource>();
    GameController::Instance()->CurrentLevel = level;
    level->transform()->SetLocalPosition({0, 1, 2});
    Hub()->GamePlay->gameObject()->SetActive(true);

    Open(true);
    EXPECT_TRUE(Popup()->IsOpen());
    EXPECT_FALSE(Active("RoomPopup/UI/Play"));
    EXPECT_FLOAT_EQ(level->transform()->localPosition().x, -4000);
    EXPECT_FLOAT_EQ(level->transform()->localPosition().y, 1);
    EXPECT_TRUE(beat->mute());
    EXPECT_FALSE(Hub()->GamePlay->gameObject()->activeSelf());
    EXPECT_TRUE(level->gameObject()->activeInHierarchy());  // it keeps running off screen

    TapUi("RoomPopup/UI/Close");
    StepSeconds(1.0f);  // the cover fades in and out around the swap
    EXPECT_FALSE(Popup()->IsOpen());
    EXPECT_FALSE(Popup()->gameObject()->activeSelf());
    EXPECT_EQ(Popup()->CurrentRoom(), nullptr);
    EXPECT_FLOAT_EQ(level->transform()->localPosition().x, 0);
    EXPECT_FLOAT_EQ(level->transform()->localPosition().z, 2);
    EXPECT_FALSE(beat->mute());
    EXPECT_TRUE(Hub()->GamePlay->gameObject()->activeSelf());

    // From the menu the play button shows and the level is left alone.
    Open(false);
    EXPECT_TRUE(Active("RoomPopup/UI/Play"));
    EXPECT_FLOAT_EQ(level->transform()->localPosition().x, 0);
    EXPECT_EQ(CurrentRoom()->ID, 1);
}

}  // namespace
