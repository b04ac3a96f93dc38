// The facade: event names, pages, its singleton, and the order of what a session records.
#include <gtest/gtest.h>

#include "ServicesWorld.h"

namespace {

using namespace svc_test;

TEST(BridgeText, TwoDigitLevel) {
    // These expectations fit a rule that puts a 0 in front of any number below 10, not one that
    // pads to two characters: -1 already has two and still becomes 0-1, while 123 stays as it is.
    const std::pair<int, const char*> cases[] = {{3, "03"}, {9, "09"}, {10, "10"}, {123, "123"}, {-1, "0-1"}, {0, "00"}};
    for (auto [level, text] : cases) EXPECT_EQ(Bridge::TwoDigitLevel(level), text) << level;
}

class BridgeRun : public ServicesWorld {};

TEST_F(BridgeRun, PagesOpenTheirAddresses) {
    StartRun();
    Bridge::Instance()->OpenRate();
    Bridge::Instance()->PrivacyPolicy();
    Bridge::Instance()->TermsOfService();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.looproom.game",
                                                "https://looproom.example.com/privacy",
                                                "https://looproom.example.com/terms"}));
}

TEST_F(BridgeRun, SecondFacadeRemovesItselfAndOnlyTheFirstOnesEndEndsTheFacade) {
    StartRun();
    Bridge* first = Bridge::Instance();
    ASSERT_NE(first, nullptr);
    // The duplicate gets one frame to remove itself. Its removal must leave the stored instance
    // alone, so Instance() is compared with the pointer read before.
    engine::Scene::Current().CreateObject("Another")->AddComponent<Bridge>();
    Step();
    EXPECT_EQ(engine::Scene::Current().Find("Another"), nullptr) << "the duplicate removes itself";
    EXPECT_EQ(Bridge::Instance(), first) << "a removed duplicate does not end the facade";

    engine::GameObject::Destroy(first->gameObject());
    Step();
    // The capture starts after the destroying step, so the message it finds can only come from the
    // Instance() call that follows.
    LogCapture log;
    EXPECT_EQ(Bridge::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(
        "[Singleton] Instance 'Bridge' already destroyed on application quit. Won't create again - returning null."));
}

TEST_F(BridgeRun, SessionRecordsLevelLoadRoomPurchaseAndAdImpressionInOrder) {
    StartRun();
    // The rewarded ad further down needs one already loaded, so the test waits for the collection
    // to fill first.
    ASSERT_TRUE(RunUntil([] { return Ads()->RewardedAdCollection.Count() == 2; }));
    Bridge::Instance()->SendEventLoadLevel(1);
    Bridge::Instance()->SendEventToFirebase("Room_Buy_Sofa");
    bool unlocked = false;
    Bridge::Instance()->ShowRewardedAd([&] { unlocked = true; });
    ASSERT_TRUE(RunUntil([] { return engine::AdBreak::Active(); }));
    engine::AdBreak::Watch();
    // A few frames let the break's end reach the reward callback before the flag and the records
    // are read.
    RunFor(0.2);
    EXPECT_TRUE(unlocked);
    EXPECT_EQ(AnalyticsNames(), (std::vector<std::string>{"LevelLoaded_01", "Room_Buy_Sofa", "ad_impression"}));
}

}  // namespace
