// The rating prompt: which levels open it, once each, never after the store page; what the star
// choices do to the popup.
#include "ScreensTestSupport.h"
#include "foundation/SectionSettings.h"
#include "gameplay/GameController.h"
#include "platform/storage/Prefs.h"
#include "screens/RateController.h"
#include "screens/RatePopup.h"
#include "screens/UIController.h"

using namespace engine;
using namespace screens_test;

namespace {

// Plays the rating prompt from both ends: CheckAt sets the current level and asks the controller
// whether to open the popup, while Click and the button handlers act on the popup itself. The two
// sides share what is kept in the preferences, namely the last level that opened the prompt and
// whether the player has rated. The opening is delayed, so tests have to run time after CheckAt
// before looking at the popup.
class RateTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        Begin();
        Build(kCanvasScene);
        Transform* canvas = Find("Root/Canvas")->transform();
        popup = Instantiate("Screens/RatePopup", canvas)->GetComponent<RatePopup>();
        GameObject* managers = Build(R"({"name": "Managers", "components": [{"type": "GameController"},
            {"type": "RateController", "fields": {}}]})");
        controller = managers->GetComponent<RateController>();
        // The controller's JSON has no fields, so its popup is wired by hand before the first
        // Step.
        controller->ratePopup = popup;
        Step();
    }

    void CheckAt(int level) {
        GameController::Instance()->CurrentLevelID = level;
        controller->CheckRateStatus();
    }
    // Returns as soon as the popup is active; when it stays closed, the whole time is used up.
    bool OpensWithin(double seconds) {
        return RunUntil([this] { return popup->gameObject()->activeSelf(); }, seconds);
    }
    void Click(int star) {  // 1-based
        // Stars() is indexed from 0, so star must lie between 1 and the number of stars.
        popup->OnStarClicked(popup->Stars()[star - 1].Get());
    }
    int LitStars() {
        int n = 0;
        for (auto& s : popup->Stars())
            if (s->sprite.path == "Art/UI/Star_On") ++n;
        return n;
    }

    RatePopup* popup = nullptr;
    RateController* controller = nullptr;
};

// One visit to a level: the stored values before it and whether the prompt should open.
struct TriggerCase {
    int level;
    int storedRateLevel;
    bool hasRate;
    bool opens;
};

class RateTriggerTest : public RateTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(RateTriggerTest, OpensOnlyAtTriggerLevelsNotYetShownAndBeforeRating) {
    const TriggerCase& c = GetParam();
    // Both values must be in place before CheckAt, which decides from them.
    Prefs::Get().SetInt(SectionSettings::RateLevelKey, c.storedRateLevel);
    RateController::SetHasRate(c.hasRate);
    CheckAt(c.level);
    // The checks at 0.45 s and 0.55 s sit on either side of the 0.5 s delay.
    RunFor(0.45);
    EXPECT_FALSE(popup->gameObject()->activeSelf()) << "the popup waits 0.5 s";
    RunFor(0.1);
    EXPECT_EQ(popup->gameObject()->activeSelf(), c.opens);
    // Opening stores the level that caused it; a refusal leaves the stored value as it was.
    EXPECT_EQ(Prefs::Get().GetInt(SectionSettings::RateLevelKey), c.opens ? c.level : c.storedRateLevel);
}

// Levels 6, 16 and 36 open the prompt if the stored level is lower. Level 6 with 16 stored stays
// closed, so an earlier trigger does not fire after a later one, and 26 is no trigger although it
// lies between two. Having rated blocks level 16 even with nothing stored.
INSTANTIATE_TEST_SUITE_P(Levels, RateTriggerTest,
                         ::testing::Values(TriggerCase{6, 0, false, true}, TriggerCase{16, 6, false, true},
                                           TriggerCase{36, 16, false, true}, TriggerCase{6, 6, false, false},
                                           TriggerCase{6, 16, false, false}, TriggerCase{16, 0, true, false},
                                           TriggerCase{1, 0, false, false}, TriggerCase{4, 0, false, false},
                                           TriggerCase{7, 0, false, false}, TriggerCase{26, 0, false, false}));

TEST_F(RateTest, EachTriggerLevelOnceAndAgainAfterALowRating) {
    CheckAt(6);
    ASSERT_TRUE(OpensWithin(0.6));
    // Covers the one second before the close button appears and its grow to full size.
    RunFor(1.35);
    EXPECT_FLOAT_EQ(popup->CloseButton()->transform()->localScale().x, 1) << "close shown after a second";
    EXPECT_FLOAT_EQ(popup->Body()->transform()->localScale().x, 1);
    Click(2);
    EXPECT_EQ(LitStars(), 2);
    // 0.25 s and then 0.35 s after the click bracket the 0.3 s closing delay.
    RunFor(0.25);
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    RunFor(0.1);
    EXPECT_FALSE(popup->gameObject()->activeSelf()) << "closes 0.3 s after a low rating";
    // The body is folded to 0 on closing, ready to grow again at the next opening.
    EXPECT_FLOAT_EQ(popup->Body()->transform()->localScale().x, 0);

    CheckAt(6);
    EXPECT_FALSE(OpensWithin(1.0)) << "level 6 fires once";
    CheckAt(16);
    EXPECT_TRUE(OpensWithin(0.6)) << "nothing was stored by the 2-star choice";
}

TEST_F(RateTest, HighThenLowChoiceKeepsTheRateButtonAndCloses) {
    popup->OnOpen();
    RunFor(0.6);
    Click(5);
    EXPECT_EQ(LitStars(), 5);
    RunFor(0.4);
    EXPECT_FLOAT_EQ(popup->RateButton()->transform()->localScale().x, 1.25f);
    // Far longer than the 0.3 s after which a low choice would have closed the popup.
    RunFor(1.0);
    EXPECT_TRUE(popup->gameObject()->activeSelf()) << "a 4-5 star choice leaves the popup open";
    // A low choice after a high one still closes the popup, so the latest star decides.
    Click(2);
    EXPECT_EQ(LitStars(), 2);
    EXPECT_FLOAT_EQ(popup->RateButton()->transform()->localScale().x, 1.25f) << "nothing shrinks it";
    RunFor(0.35);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
}

TEST_F(RateTest, RateButtonStoresTheChoiceForGood) {
    std::vector<std::string> opened;
    // The hook records the address instead of opening it. It is cleared right after the press
    // because the lambda refers to a local vector.
    Device::SetUrlOpenerHook([&](const std::string& url) { opened.push_back(url); });
    popup->OnOpen();
    RunFor(0.6);
    Click(4);
    RunFor(0.3);
    popup->OnRateButtonClick();
    Device::SetUrlOpenerHook(nullptr);
    EXPECT_TRUE(RateController::HasRate());
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_EQ(opened.size(), 1u) << "the store page";
    // Each trigger level is tried with the rating stored, and one wait then covers the delays of
    // all three.
    for (int level : {6, 16, 36}) CheckAt(level);
    EXPECT_FALSE(OpensWithin(1.0));
}

}  // namespace
