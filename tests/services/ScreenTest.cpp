// What the player sees, drawn headless: the cross-promotion panel playing a cached video, and the
// ad break over the game. Screenshots stay in the test folder for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "ServicesWorld.h"
#include "host/HostLoop.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/SvgRaster.h"
#include "platform/scene/Camera.h"
#include "services/AdOverlay.h"

namespace {

using namespace svc_test;
using TORVALE::CrossAdsInfo;

// Runs the real host headless at 540x960 with the services template in a small scene, and judges
// the result from both the objects and the pixels. SetUp() starts the host with a services file,
// BuildScreen() adds camera, placeholder slot and services, and RunFor() advances whole frames.
// Shot() then saves the current picture and reads it back for Colours() and Differing() to
// measure.
class Screens : public ::testing::Test {
protected:
    void SetUp() override {
        dir = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Written before the host begins, since the host is given its path. The temporary stream
        // closes at the end of the statement, so the file is complete by then. With one network
        // set not to fill, the ad has to come from another, whose name the ad break test expects.
        std::ofstream(dir + "/services.json") << R"({"networks": {"ironSource": {"fill": false}}})";
        engine::HostConfig config;
        config.headless = true;
        config.width = 540;
        config.height = 960;
        config.dataDir = dir;
        config.servicesPath = dir + "/services.json";
        config.mainScene = "";
        config.drawEveryFrame = true;  // the screenshots are taken between frames
        host = std::make_unique<engine::HostLoop>(config);
        std::string error;
        ASSERT_TRUE(host->Begin(&error)) << error;
        // Singletons may survive from an earlier test in the same process; they are dropped before
        // BuildScreen() creates the services for this one.
        ResetSingletons();
    }
    void TearDown() override {
        // The host is null when SetUp() stopped before creating it.
        if (host) host->End();
        host.reset();
    }

    // A screen with the camera and one placeholder slot in the middle, then the services.
    engine::RectTransform* BuildScreen() {
        auto& scene = engine::Scene::Current();
        auto* cam = scene.CreateObject("Main Camera")->AddComponent<engine::Camera>();
        cam->backgroundColor = {0.93f, 0.88f, 0.98f, 1};
        engine::GameObject* canvas = scene.CreateObject("Menu", nullptr, true);
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::CanvasScaler>()->matchWidthOrHeight = 0.5f;
        engine::GameObject* slot = scene.CreateObject("CrossSlot", canvas->transform(), true);
        slot->rectTransform()->sizeDelta = {600, 440};
        // Plain red, a single colour, so the placeholder cannot pass for a video in the colour
        // count.
        slot->AddComponent<engine::Image>()->color = {1, 0, 0, 1};
        // Comes last, so a test can fill the preferences and the video cache before BuildScreen()
        // and have the services start with them.
        engine::InstantiateResult r = engine::Templates::Instantiate("Services/Services");
        EXPECT_TRUE(r.errors.empty());
        return slot->rectTransform();
    }
    void RunFor(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame: 2.7 s gives 162 frames even if
        // the product falls just short.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) host->Step();
    }
    // Going through the saved file means the pixels measured are the ones left in the test folder.
    engine::RasterImage Shot(const std::string& name) {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(host->Render()->Screenshot(path));
        engine::RasterImage shot;
        EXPECT_TRUE(engine::LoadImagePixels(path, shot));
        return shot;
    }
    // Distinct colours in a rectangle (top-left origin), a rough measure of a picture there.
    static int Colours(const engine::RasterImage& s, int x0, int y0, int x1, int y1) {
        std::set<uint32_t> seen;
        // Every third pixel in both directions is enough. The mask drops the top byte and the low
        // four bits of each channel, so shades such as 0xA3 and 0xA7 count as one and slight
        // gradients do not inflate the number.
        for (int y = y0; y < y1; y += 3)
            for (int x = x0; x < x1; x += 3) seen.insert(s.At(x, y) & 0xF0F0F0);
        return static_cast<int>(seen.size());
    }
    static int Differing(const engine::RasterImage& a, const engine::RasterImage& b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) n += a.At(x, y) != b.At(x, y);
        return n;
    }

    std::string dir;
    std::unique_ptr<engine::HostLoop> host;
};

TEST_F(Screens, CrossPromotionPanelPlaysTheCachedVideo) {
    // The id 3 ties the file to the stored record below; with different ids the record would have
    // no cached video.
    const std::string video = TORVALE::CrossAdsManager::CacheFile(3);
    const std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc=duration=2:size=320x180:rate=25 "
                            "-pix_fmt yuv420p '" + video + "' >/dev/null 2>&1";
    // Without a working tool to make the video there is nothing to play, so the test is skipped
    // and not failed.
    if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(video)) GTEST_SKIP() << "ffmpeg cannot make a video";
    // One record, numbered from 0, left in the preferences as an earlier launch would have done.
    engine::Prefs::Get().SetInt("CROSS_ADS_TOTAL", 1);
    engine::Prefs::Get().SetString("CROSS_ADS_INFO0", CrossAdsInfo(3, "http://x/v", "https://example.com/d", "Drum Party").ToJson());

    engine::RectTransform* slot = BuildScreen();
    RunFor(0.2);
    Bridge::Instance()->ShowCrossAds(slot, 1.2f, 0.5f);
    RunFor(1.2);
    EXPECT_EQ(slot->localScale().x, 1.2f);
    // The placeholder image must be gone from the slot, or it would still be drawn with the panel.
    EXPECT_EQ(slot->gameObject()->GetComponent<engine::Image>(), nullptr);
    auto* player = TORVALE::CrossAdsManager::Instance()->videoPlayer.Get();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isPlaying());
    // At 25 frames a second, 1.2 s is worth about 30 frames; asking for more than 10 leaves time
    // for the player to start.
    EXPECT_GT(player->FramesShown(), 10);

    // The video sits in the upper part of the frame, in the middle of the screen.
    engine::RasterImage a = Shot("cross_promotion.png");
    EXPECT_GT(Colours(a, 170, 370, 370, 530), 20) << "a picture in the video area";
    // About twelve video frames later, enough for the test pattern to have changed.
    RunFor(0.5);
    engine::RasterImage b = Shot("cross_promotion_later.png");
    EXPECT_GT(Differing(a, b, 170, 370, 370, 530), 50) << "the video moves";
    EXPECT_EQ(TORVALE::CrossAdsManager::Instance()->textGameName->text, "Drum Party");
}

TEST_F(Screens, AdBreakCoversTheGameUntilClosed) {
    BuildScreen();
    // Steps until a rewarded ad has loaded, for at most 600 frames or 10 s. The lambda gives the
    // assertion one result, so the test stops here if no ad arrives.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 600; ++i, host->Step())
            if (TORVALE::AdsManager::Instance()->RewardedAdCollection.Count() > 0) return true;
        return false;
    }());
    int rewards = 0;
    Bridge::Instance()->ShowRewardedAd([&] { ++rewards; });
    // Half-way through the break: 2.5 s in, the countdown shows 3, the player can skip, and the
    // close button is still hidden.
    RunFor(2.5);
    auto* overlay = engine::Scene::Current().FindObjectOfType<TORVALE::AdOverlay>();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->_content->activeInHierarchy());
    EXPECT_EQ(overlay->_networkName->text, "Ad  AppLovin MAX");
    EXPECT_EQ(overlay->_countdown->text, "Reward in 3");
    EXPECT_TRUE(overlay->_skipButton->activeSelf());
    EXPECT_FALSE(overlay->_closeButton->activeSelf());
    engine::RasterImage during = Shot("ad_break.png");
    EXPECT_GT(Colours(during, 0, 330, 540, 600), 20) << "the trailer plays";

    // 5.2 s since the ad was shown. The reward is now due, and the close button has taken the
    // place of the skip button.
    RunFor(2.7);
    EXPECT_EQ(overlay->_countdown->text, "Reward earned!");
    EXPECT_FALSE(overlay->_skipButton->activeSelf());
    EXPECT_TRUE(overlay->_closeButton->activeSelf());
    Shot("ad_break_done.png");
    overlay->OnClickClose();
    RunFor(0.2);
    EXPECT_FALSE(overlay->_content->activeInHierarchy());
    // Exactly one reward, counted after closing, so a second call on the close would be caught
    // too.
    EXPECT_EQ(rewards, 1);
}

TEST_F(Screens, SkippingTheBreakEarnsNothing) {
    BuildScreen();
    // The same wait for a loaded ad as above; asking for one too early would leave no break to
    // skip.
    for (int i = 0; i < 600 && TORVALE::AdsManager::Instance()->RewardedAdCollection.Count() == 0; ++i) host->Step();
    int rewards = 0;
    Bridge::Instance()->ShowRewardedAd([&] { ++rewards; });
    // Well before the reward is due, which the previous test finds still pending at 2.5 s.
    RunFor(1);
    auto* overlay = engine::Scene::Current().FindObjectOfType<TORVALE::AdOverlay>();
    ASSERT_TRUE(engine::AdBreak::Active());
    overlay->OnClickSkip();
    RunFor(0.5);
    // Both the break's own state and the overlay must be cleared, since either left behind would
    // keep the game covered or held.
    EXPECT_FALSE(engine::AdBreak::Active());
    EXPECT_FALSE(overlay->_content->activeInHierarchy());
    EXPECT_EQ(rewards, 0);
}

}  // namespace
