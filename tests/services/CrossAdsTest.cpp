// Cross promotion: the remote list, downloads into the cache, the stored records across runs,
// and the panel moved into the screen that asks for it.
#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "../support/LocalHttpServer.h"
#include "ServicesWorld.h"
#include "platform/ui/Ui.h"

namespace {

using namespace svc_test;
using nlohmann::json;
using TORVALE::CrossAdsInfo;
using TORVALE::CrossAdsManager;

class CrossPromotion : public ServicesWorld {
protected:
    void SetUp() override {
        ServicesWorld::SetUp();
        server = std::make_unique<LocalHttpServer>([this](const HttpRequest& r) {
            if (r.path == "/config.json") return HttpResponse{200, json{{"ad_inhouse", inhouse}}.dump()};
            std::lock_guard lock(mutex);
            auto it = videos.find(r.path);
            if (it == videos.end()) return HttpResponse{404, "not here"};
            return HttpResponse{200, it->second};
        });
    }
    void TearDown() override {
        ServicesWorld::TearDown();
        server.reset();
    }
    void Serve(const std::string& path, const std::string& bytes) {
        std::lock_guard lock(mutex);
        videos[path] = bytes;
    }
    std::string Record(int id, const std::string& name) const {
        return std::to_string(id) + "-" + server->Url("/v" + std::to_string(id) + ".mp4") + "-https://example.com/g" +
               std::to_string(id) + "-" + name;
    }
    // A launch that fetches `inhouse` and waits for the parse and its downloads.
    void Launch() {
        StartRun({{"remoteConfigUrl", server->Url("/config.json")}});
        ASSERT_TRUE(RunUntil([] { return Cross() && !Cross()->listCrossAdsInfo.empty(); }, 5));
        ASSERT_TRUE(RunUntil([] { return Cross()->DownloadsInFlight() == 0; }, 5));
        Step();
    }
    int VideoRequests() const {
        int n = 0;
        for (auto& r : server->Requests())
            if (r.path != "/config.json") ++n;
        return n;
    }
    std::optional<CrossAdsInfo> Stored(int i) const {
        std::string text = engine::Prefs::Get().GetString("CROSS_ADS_INFO" + std::to_string(i));
        return text.empty() ? std::nullopt : CrossAdsInfo::FromJson(text);
    }
    // A screen slot with its placeholder image.
    engine::RectTransform* MakeContainer(const std::string& name) {
        auto& scene = engine::Scene::Current();
        engine::GameObject* canvas = scene.Find("Screen");
        if (!canvas) {
            canvas = scene.CreateObject("Screen", nullptr, true);
            canvas->AddComponent<engine::Canvas>();
        }
        engine::GameObject* slot = scene.CreateObject(name, canvas->transform(), true);
        slot->AddComponent<engine::Image>();
        return slot->rectTransform();
    }

    std::unique_ptr<LocalHttpServer> server;
    std::mutex mutex;
    std::map<std::string, std::string> videos;
    std::string inhouse;
};

TEST_F(CrossPromotion, TwoRecordsDownloadOnceAndTheNextRunDownloadsNothing) {
    Serve("/v3.mp4", "video three");
    Serve("/v5.mp4", "video five");
    inhouse = Record(3, "Drum Party") + ";" + Record(5, "Bass Quest");
    Launch();
    EXPECT_EQ(VideoRequests(), 2);
    EXPECT_EQ(engine::Prefs::Get().GetInt("CROSS_ADS_TOTAL"), 2);
    EXPECT_EQ(engine::Files::ReadAll(dir + "/cache3.mp4"), std::optional<std::string>("video three"));
    EXPECT_EQ(engine::Files::ReadAll(dir + "/cache5.mp4"), std::optional<std::string>("video five"));
    ASSERT_TRUE(Stored(1));
    EXPECT_EQ(*Stored(1), CrossAdsInfo(5, server->Url("/v5.mp4"), "https://example.com/g5", "Bass Quest"));
    EXPECT_EQ(engine::Prefs::Get().GetString("CROSS_ADS_INFO0"),
              R"({"id":3,"videoUrl":")" + server->Url("/v3.mp4") + R"(","gameUrl":"https://example.com/g3","gameName":"Drum Party"})");

    Launch();
    EXPECT_EQ(VideoRequests(), 2) << "the same list with its files in place downloads nothing";
}

TEST_F(CrossPromotion, MissingVideoStoresNothing) {
    inhouse = Record(3, "Drum Party");
    LogCapture log;
    Launch();
    EXPECT_EQ(VideoRequests(), 1);
    EXPECT_FALSE(Stored(0));
    EXPECT_FALSE(engine::Files::Exists(dir + "/cache3.mp4"));
    EXPECT_TRUE(log.Contains("Download Error: "));
    EXPECT_EQ(engine::Prefs::Get().GetInt("CROSS_ADS_TOTAL"), 1);
}

TEST_F(CrossPromotion, ChangedIdReplacesItsRecordOnlyAfterTheNewDownload) {
    Serve("/v3.mp4", "video three");
    inhouse = Record(3, "Drum Party");
    Launch();
    ASSERT_EQ(Stored(0)->id, 3);

    inhouse = Record(7, "Synth City");  // not on the server yet
    Launch();
    EXPECT_EQ(Stored(0)->id, 3) << "the old record stays while the new video is missing";
    EXPECT_TRUE(engine::Files::Exists(dir + "/cache3.mp4"));

    Serve("/v7.mp4", "video seven");
    Launch();
    EXPECT_EQ(Stored(0)->id, 7);
    EXPECT_EQ(engine::Files::ReadAll(dir + "/cache7.mp4"), std::optional<std::string>("video seven"));
}

TEST_F(CrossPromotion, NameWithDashKeepsThePartBeforeIt) {
    StartRun();
    Cross()->InitCrossAds("4-http://127.0.0.1:1/a-https://example.com/b-Beat-Box Hero-extra");
    Step();
    ASSERT_EQ(Cross()->listCrossAdsInfo.size(), 1u);
    EXPECT_EQ(Cross()->listCrossAdsInfo[0].gameName, "Beat");
}

TEST_F(CrossPromotion, BadRecordStopsTheParseWithoutStoringTheCount) {
    StartRun();
    for (const char* value : {"1-http://a/x-https://b/y-One;", "1-http://a/x-https://b/y-One;x-http://a-https://b-Two",
                              "1-http://a/x-https://b/y-One;2-http://a/x"}) {
        Cross()->listCrossAdsInfo.clear();
        Cross()->InitCrossAds(value);
        Step();
        EXPECT_EQ(Cross()->listCrossAdsInfo.size(), 1u) << value;
        EXPECT_FALSE(engine::Prefs::Get().HasKey("CROSS_ADS_TOTAL")) << value;
        EXPECT_EQ(Cross()->DownloadsInFlight(), 0) << value;
    }
}

TEST_F(CrossPromotion, UnreadableStoredRecordCountsAsMissing) {
    StartRun();
    engine::Prefs::Get().SetString("CROSS_ADS_INFO0", "{not json");
    LogCapture log;
    EXPECT_FALSE(Cross()->LoadCrossAdsInfo(0));
    EXPECT_TRUE(log.Contains("Can't load Cross Ads Info"));
}

class CrossPanel : public CrossPromotion {
protected:
    // One promoted game cached by an earlier run.
    void CacheOne(const std::string& gameUrl) {
        engine::Prefs::Get().SetInt("CROSS_ADS_TOTAL", 1);
        engine::Prefs::Get().SetString("CROSS_ADS_INFO0", CrossAdsInfo(3, "http://x/v", gameUrl, "Drum Party").ToJson());
        engine::Files::WriteAll(CrossAdsManager::CacheFile(3), "cached video");
    }
    TORVALE::CrossAdsPanel* Panel() { return Cross()->crossAdsPanel.Get(); }
};

TEST_F(CrossPanel, ShowBeforeAnyDownloadPlacesThePanelInvisibly) {
    StartRun();
    Step();
    engine::RectTransform* slot = MakeContainer("Slot");
    Bridge::Instance()->ShowCrossAds(slot, 0.8f, 0.5f);
    RunFor(1);
    EXPECT_EQ(slot->localScale().x, 0.8f);
    EXPECT_EQ(slot->localScale().z, 0.8f);
    EXPECT_EQ(slot->gameObject()->GetComponent<engine::Image>(), nullptr) << "the placeholder is removed";
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->transform()->parent(), slot);
    EXPECT_TRUE(Panel()->gameObject()->activeSelf());
    EXPECT_FALSE(Cross()->objCrossAds->activeSelf());
    EXPECT_EQ(Cross()->viewFrame->transform()->localScale().x, 0);
}

TEST_F(CrossPanel, ShowsTheCachedGameAndMovesToTheLastContainer) {
    StartRun();
    CacheOne("https://example.com/drum");
    Step();
    engine::RectTransform* first = MakeContainer("Menu");
    engine::RectTransform* second = MakeContainer("LevelRow");
    Bridge::Instance()->ShowCrossAds(first, 1, 0.5f);
    Bridge::Instance()->ShowCrossAds(second, 1, 0.5f);
    RunFor(0.4);
    EXPECT_FALSE(Cross()->objCrossAds->activeSelf()) << "the show waits for its delay";
    RunFor(0.6);
    EXPECT_EQ(Panel()->transform()->parent(), second);
    EXPECT_EQ(first->childCount(), 0);
    EXPECT_TRUE(Cross()->objCrossAds->activeInHierarchy());
    EXPECT_NEAR(Cross()->viewFrame->transform()->localScale().x, 1, 1e-4);
    EXPECT_NEAR(Cross()->viewFrameCanvasGroup->alpha, 1, 1e-4);
    EXPECT_EQ(Cross()->textGameName->text, "Drum Party");

    Panel()->ClickCrossAds();
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/drum"});

    engine::Device::SetReachabilityOverride(false);
    Panel()->ClickCrossAds();
    EXPECT_EQ(Cross()->textGameName->text, "Connect Internet!");
    EXPECT_EQ(opened.size(), 1u);

    Bridge::Instance()->HideCrossAds(nullptr);
    EXPECT_FALSE(Panel()->gameObject()->activeSelf());
}

TEST_F(CrossPanel, GameAddressThatIsNotAWebPageIsRefused) {
    StartRun();
    CacheOne("file:///etc/passwd");
    Step();
    Bridge::Instance()->ShowCrossAds(MakeContainer("Menu"), 1, 0);
    RunFor(0.2);
    LogCapture log;
    Panel()->ClickCrossAds();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.Contains("refusing to open"));
}

}  // namespace
