// Cross promotion: the remote list, downloads into the cache, the stored records across runs,
// and the panel moved into the screen that asks for it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <unistd.h>

#include "../support/LocalHttpServer.h"
#include "ServicesWorld.h"
#include "platform/ui/Ui.h"

namespace {

using namespace svc_test;
using nlohmann::json;
using TORVALE::CrossAdsInfo;
using TORVALE::CrossAdsManager;

// A small real video of one colour, made once per process: the cache keeps only what plays.
const std::string& Video(const std::string& colour) {
    // Callers keep the returned reference while other colours are added; a std::map never moves
    // its entries on insertion, so it stays valid.
    static std::map<std::string, std::string> made;
    auto it = made.find(colour);
    if (it != made.end()) return it->second;
    // The process id keeps test processes that run side by side out of each other's folder.
    const std::string folder = FreshDir("videos-" + std::to_string(getpid()));
    const std::string out = folder + "/" + colour + ".mp4";
    const std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i color=c=" + colour +
                            ":duration=0.4:rate=10:size=32x32 -c:v libx264 -pix_fmt yuv420p '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // The bytes live in the map, so later calls need neither ffmpeg nor the file. A failed read is
    // remembered as an empty string and is not tried again.
    return made[colour] = engine::Files::ReadAll(out).value_or("");
}

class CrossPromotion : public ServicesWorld {
protected:
    void SetUp() override {
        ServicesWorld::SetUp();
        server = std::make_unique<LocalHttpServer>([this](const HttpRequest& r) {
            if (r.path == "/config.json") return HttpResponse{200, json{{"ad_inhouse", inhouse}}.dump()};
            std::lock_guard lock(mutex);
            // A hostile answer wins over a served video at the same path, so a test can spoil a
            // video and bring it back by clearing the map. A path in neither map gets a 404.
            if (auto hostile = hostiles.find(r.path); hostile != hostiles.end()) return hostile->second;
            auto it = videos.find(r.path);
            if (it == videos.end()) return HttpResponse{404, "not here"};
            return HttpResponse{200, it->second};
        });
    }
    void TearDown() override {
        ServicesWorld::TearDown();
        // The handler reads the maps and the mutex, which are declared after the server and so
        // would be destroyed before it. Resetting it here ends the server while they still exist.
        server.reset();
    }
    void Serve(const std::string& path, const std::string& bytes) {
        std::lock_guard lock(mutex);
        videos[path] = bytes;
    }
    // Builds one list entry as id, video address, game address and name, joined by dashes; callers
    // join entries with semicolons. Id 3 gets the video path /v3.mp4 and the game page /g3.
    std::string Record(int id, const std::string& name) const {
        return std::to_string(id) + "-" + server->Url("/v" + std::to_string(id) + ".mp4") + "-https://example.com/g" +
               std::to_string(id) + "-" + name;
    }
    // A launch that fetches `inhouse` and waits for the parse and its downloads.
    void Launch() {
        StartRun({{"remoteConfigUrl", server->Url("/config.json")}});
        // The order of the two waits matters: before the list is parsed no download is in flight
        // either, so waiting for zero downloads alone could end before anything started.
        ASSERT_TRUE(RunUntil([] { return Cross() && !Cross()->listCrossAdsInfo.empty(); }, 5));
        ASSERT_TRUE(RunUntil([] { return Cross()->DownloadsInFlight() == 0; }, 5));
        Step();
    }
    // Counts each request other than the configuration, failed ones and redirect hops included.
    // The server lives through all launches of a test, so the number adds up across runs.
    int VideoRequests() const {
        int n = 0;
        for (auto& r : server->Requests())
            if (r.path != "/config.json") ++n;
        return n;
    }
    // The index is the place in the list, not the game's id. An empty result means that nothing is
    // stored there or that the text could not be read back.
    std::optional<CrossAdsInfo> Stored(int i) const {
        std::string text = engine::Prefs::Get().GetString("CROSS_ADS_INFO" + std::to_string(i));
        return text.empty() ? std::nullopt : CrossAdsInfo::FromJson(text);
    }
    // A screen slot with its placeholder image.
    engine::RectTransform* MakeContainer(const std::string& name) {
        auto& scene = engine::Scene::Current();
        // Slots made by one test share a canvas: the first call creates it and later calls find it
        // by name.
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
    std::map<std::string, HttpResponse> hostiles;  // answers given in place of a served video
    std::string inhouse;
};

TEST_F(CrossPromotion, TwoRecordsDownloadOnceAndTheNextRunDownloadsNothing) {
    Serve("/v3.mp4", Video("red"));
    Serve("/v5.mp4", Video("blue"));
    inhouse = Record(3, "Drum Party") + ";" + Record(5, "Bass Quest");
    Launch();
    EXPECT_EQ(VideoRequests(), 2);
    EXPECT_EQ(engine::Prefs::Get().GetInt("CROSS_ADS_TOTAL"), 2);
    EXPECT_EQ(engine::Files::ReadAll(dir + "/cache3.mp4"), std::optional<std::string>(Video("red")));
    EXPECT_EQ(engine::Files::ReadAll(dir + "/cache5.mp4"), std::optional<std::string>(Video("blue")));
    ASSERT_TRUE(Stored(1));
    // Place 1 holds id 5: records are keyed by their place in the list, cached videos by id.
    EXPECT_EQ(*Stored(1), CrossAdsInfo(5, server->Url("/v5.mp4"), "https://example.com/g5", "Bass Quest"));
    // Comparing the raw text also pins the order of the fields, which comparing parsed records
    // would not notice.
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
    // The total counts parsed records, not finished downloads, so it is 1 here although place 0 is
    // empty. Code that walks up to the total has to cope with gaps.
    EXPECT_EQ(engine::Prefs::Get().GetInt("CROSS_ADS_TOTAL"), 1);
}

TEST_F(CrossPromotion, ChangedIdReplacesItsRecordOnlyAfterTheNewDownload) {
    Serve("/v3.mp4", Video("red"));
    inhouse = Record(3, "Drum Party");
    Launch();
    ASSERT_EQ(Stored(0)->id, 3);

    // The same place 0 now names another id, whose video answers 404. Dropping the old record at
    // once would leave nothing to show.
    inhouse = Record(7, "Synth City");  // not on the server yet
    Launch();
    EXPECT_EQ(Stored(0)->id, 3) << "the old record stays while the new video is missing";
    EXPECT_TRUE(engine::Files::Exists(dir + "/cache3.mp4"));

    Serve("/v7.mp4", Video("green"));
    Launch();
    EXPECT_EQ(Stored(0)->id, 7);
    EXPECT_EQ(engine::Files::ReadAll(dir + "/cache7.mp4"), std::optional<std::string>(Video("green")));

    // Once no record refers to the old video, the next run frees its room in the cache.
    engine::Files::WriteAll(dir + "/cache9.mp4.part", "left by a crash");
    // The .part file carries id 9, which no record uses, and id 3 lost its record in the launch
    // before. Only cache7.mp4 is still referred to, by place 0.
    Launch();
    EXPECT_FALSE(engine::Files::Exists(dir + "/cache3.mp4"));
    EXPECT_FALSE(engine::Files::Exists(dir + "/cache9.mp4.part"));
    EXPECT_TRUE(engine::Files::Exists(dir + "/cache7.mp4"));
}

TEST_F(CrossPromotion, ReorderedRecordsKeepTheirVideosWhileTheServerFails) {
    Serve("/v3.mp4", Video("red"));
    Serve("/v5.mp4", Video("blue"));
    inhouse = Record(3, "Drum Party") + ";" + Record(5, "Bass Quest");
    Launch();
    ASSERT_EQ(Stored(1)->id, 5);

    hostiles["/v3.mp4"] = hostiles["/v5.mp4"] = HttpResponse{503, "busy"};
    // Swapping the entries makes each place disagree with its stored id, so both videos are asked
    // for again although both files exist: two requests from the first launch and two from this
    // one make 4.
    inhouse = Record(5, "Bass Quest") + ";" + Record(3, "Drum Party");
    Launch();
    EXPECT_EQ(VideoRequests(), 4) << "both moved records are fetched again";
    EXPECT_EQ(engine::Files::ReadAll(dir + "/cache3.mp4"), std::optional<std::string>(Video("red")));
    EXPECT_EQ(engine::Files::ReadAll(dir + "/cache5.mp4"), std::optional<std::string>(Video("blue")));
    // Both downloads failed, so the stored places keep the old order, 3 then 5, and still match
    // the files on disk.
    EXPECT_EQ(Stored(0)->id, 3);
    EXPECT_EQ(Stored(1)->id, 5);

    hostiles.clear();
    Launch();
    EXPECT_EQ(Stored(0)->id, 5);
    EXPECT_EQ(Stored(1)->id, 3);
    EXPECT_EQ(engine::Files::ReadAll(dir + "/cache5.mp4"), std::optional<std::string>(Video("blue")));
}

// Answers a hostile or broken server gives in place of the video. None of them is a completed
// download: nothing is cached or stored, and the next run asks again.
struct HostileVideo {
    const char* name;
    // Receives the good video, so that a case can send a damaged copy of it instead of made-up
    // bytes.
    std::function<HttpResponse(const std::string& video)> answer;
};

class HostileVideoAnswers : public CrossPromotion, public testing::WithParamInterface<HostileVideo> {};

TEST_P(HostileVideoAnswers, AreNotCachedAndAreFetchedAgainLater) {
    Serve("/v3.mp4", Video("red"));
    // The good video stays served under the same path; clearing the hostile answer later is enough
    // for the next launch to succeed.
    hostiles["/v3.mp4"] = GetParam().answer(Video("red"));
    inhouse = Record(3, "Drum Party");
    {
        LogCapture log;
        Launch();
        EXPECT_FALSE(log.Contains("Completed Download!"));
    }
    EXPECT_FALSE(Stored(0));
    // Looking for the word anywhere in the name also catches a partial file left beside the final
    // one.
    for (const std::string& name : engine::Files::List(dir))
        EXPECT_EQ(name.find("cache"), std::string::npos) << name << " left in the data folder";
    // The count is read rather than fixed, because a redirect loop can cost several requests in
    // one launch where the other cases cost one. The next launch only has to add to it.
    const int asked = VideoRequests();

    hostiles.clear();
    Launch();
    EXPECT_GT(VideoRequests(), asked);
    ASSERT_TRUE(Stored(0));
    EXPECT_EQ(engine::Files::ReadAll(dir + "/cache3.mp4"), std::optional<std::string>(Video("red")));
}

// An empty target leaves the Location header out altogether, which is what the redirect without a
// destination needs.
HttpResponse Redirect(int status, const std::string& to) {
    HttpResponse r{status, ""};
    if (!to.empty()) r.headers = {{"Location", to}};
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileVideoAnswers,
    testing::Values(
        HostileVideo{"NotModified", [](const std::string&) { return HttpResponse{304, ""}; }},
        HostileVideo{"RedirectWithoutLocation", [](const std::string&) { return Redirect(302, ""); }},
        HostileVideo{"RedirectLoop", [](const std::string&) { return Redirect(301, "/v3.mp4"); }},
        HostileVideo{"ServerError", [](const std::string&) { return HttpResponse{500, "oops"}; }},
        HostileVideo{"HtmlPage",
                     [](const std::string&) { return HttpResponse{200, "<html><body>Sorry</body></html>", "text/html"}; }},
        HostileVideo{"Empty", [](const std::string&) { return HttpResponse{200, ""}; }},
        HostileVideo{"CutShortOfItsLength",
                     [](const std::string& v) {
                         HttpResponse r{200, v};
                         // Sending stops halfway while the announced length still covers the whole
                         // video, so the loss shows in the transfer itself.
                         r.cutAfter = v.size() / 2;
                         return r;
                     }},
        HostileVideo{"CutWithoutALength",
                     [](const std::string& v) {
                         HttpResponse r{200, v.substr(0, v.size() / 2)};
                         // With no length announced, the half video looks like a finished
                         // transfer. ffmpeg writes the mp4 index at the end by default, so the
                         // first half cannot be played, and only checking the content reveals the
                         // cut.
                         r.sendLength = false;
                         return r;
                     }},
        HostileVideo{"Undecodable", [](const std::string&) { return HttpResponse{200, std::string(30000, '\x17')}; }}),
    [](const testing::TestParamInfo<HostileVideo>& info) { return std::string(info.param.name); });

TEST_F(CrossPromotion, RedirectToTheVideoIsFollowed) {
    Serve("/real3.mp4", Video("red"));
    // The file is still stored as cache3.mp4: its name comes from the record's id, not from the
    // path that finally delivered it.
    hostiles["/v3.mp4"] = Redirect(302, "/real3.mp4");
    inhouse = Record(3, "Drum Party");
    Launch();
    ASSERT_TRUE(Stored(0));
    EXPECT_EQ(engine::Files::ReadAll(dir + "/cache3.mp4"), std::optional<std::string>(Video("red")));
}

TEST_F(CrossPromotion, HostileListIsBoundedInRecordsNamesAndDownloadsAtOnce) {
    // One name of 390 KB, then far more records than a list may hold.
    inhouse = Record(0, std::string(390000, 'N'));
    for (int id = 1; id < 2000; ++id) inhouse += ";" + Record(id, "Game " + std::to_string(id));
    // Each id has a playable video, so a low request count must come from the record limit and not
    // from failed downloads.
    for (int id = 0; id < 2000; ++id) Serve("/v" + std::to_string(id) + ".mp4", Video("red"));
    LogCapture log;
    StartRun({{"remoteConfigUrl", server->Url("/config.json")}});
    ASSERT_TRUE(RunUntil([] { return Cross() && !Cross()->listCrossAdsInfo.empty(); }, 5));
    std::size_t mostAtOnce = 0;
    ASSERT_TRUE(RunUntil([&] {
        // The peak is sampled each time the condition is checked, so it reflects what is pending
        // at those moments.
        mostAtOnce = std::max(mostAtOnce, engine::Services::Get()->Web().Pending());
        return Cross()->DownloadsInFlight() == 0;
    }, 20));
    EXPECT_EQ(Cross()->listCrossAdsInfo.size(), std::size_t(CrossAdsManager::kMaxRecords));
    EXPECT_EQ(engine::Prefs::Get().GetInt("CROSS_ADS_TOTAL"), CrossAdsManager::kMaxRecords);
    // Equality means that each kept record is fetched exactly once and that no record beyond the
    // limit is fetched at all.
    EXPECT_EQ(VideoRequests(), CrossAdsManager::kMaxRecords);
    EXPECT_LE(mostAtOnce, std::size_t(CrossAdsManager::kMaxDownloads));
    EXPECT_TRUE(log.Contains("the rest are ignored"));
    ASSERT_TRUE(Stored(0));
    EXPECT_EQ(Stored(0)->gameName, std::string(CrossAdsManager::kMaxNameBytes, 'N'));
}

TEST_F(CrossPromotion, OverlongStoredNameIsCutWhenRead) {
    StartRun();
    // The limit counts bytes, not characters. The accented first letter takes two bytes, so
    // kMaxNameBytes - 2 letters remain after it.
    engine::Prefs::Get().SetString("CROSS_ADS_INFO0", CrossAdsInfo(3, "http://x/v", "https://g", "\xc3\xa9" + std::string(200, 'e')).ToJson());
    auto info = Cross()->LoadCrossAdsInfo(0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->gameName, "\xc3\xa9" + std::string(CrossAdsManager::kMaxNameBytes - 2, 'e'));
    // The text is three bytes long and a limit of 2 falls inside the accented letter, so the whole
    // letter is dropped and one byte is left.
    EXPECT_EQ(TORVALE::CapText("a\xc3\xa9", 2), "a") << "a character is never split";
}

TEST_F(CrossPromotion, CacheStaysWithinItsBound) {
    // Videos padded with a free atom to 20 MB each: more of them than the cache may hold.
    std::string padded = Video("red");
    const uint32_t pad = 20u * 1024 * 1024;
    std::string atom(pad, '\0');
    // An mp4 atom starts with its size as four bytes, highest first, and then its type. 20 * 1024
    // * 1024 is 0x01400000, so the bytes are 01 40 00 00. Players skip a free atom, so the padded
    // file still plays.
    atom[0] = char(pad >> 24), atom[1] = char(pad >> 16), atom[2] = char(pad >> 8), atom[3] = char(pad);
    atom.replace(4, 4, "free");
    padded += atom;
    inhouse = Record(1, "One");
    for (int id = 1; id <= 5; ++id) {
        Serve("/v" + std::to_string(id) + ".mp4", padded);
        // The separator goes in front of later entries only; a trailing semicolon would make an
        // empty last record, which stops the parse.
        if (id > 1) inhouse += ";" + Record(id, "Game");
    }
    Launch();
    uint64_t total = 0;
    int cached = 0;
    for (const std::string& name : engine::Files::List(dir))
        if (name.rfind("cache", 0) == 0) {
            total += engine::Files::Size(dir + "/" + name).value_or(0);
            ++cached;
        }
    // The last check relies on five padded files, a little over 100 MB together, being more than
    // kMaxCacheBytes allows. If that limit is raised past them, the padding has to grow too.
    EXPECT_LE(total, CrossAdsManager::kMaxCacheBytes);
    EXPECT_GE(cached, 2) << "the cache holds what fits";
    EXPECT_LT(cached, 5);
}

TEST_F(CrossPromotion, NameWithDashKeepsThePartBeforeIt) {
    StartRun();
    // Splitting at the dashes gives 4, the two addresses, Beat, Box Hero and extra. The name is
    // the fourth piece, and what follows it is dropped.
    Cross()->InitCrossAds("4-http://127.0.0.1:1/a-https://example.com/b-Beat-Box Hero-extra");
    Step();
    ASSERT_EQ(Cross()->listCrossAdsInfo.size(), 1u);
    EXPECT_EQ(Cross()->listCrossAdsInfo[0].gameName, "Beat");
}

TEST_F(CrossPromotion, BadRecordStopsTheParseWithoutStoringTheCount) {
    StartRun();
    // Three ways to break the second record: nothing after the semicolon, an id that is not a
    // number, and too few fields. Each time the good first record stays in the list, but no total
    // is stored and no download starts.
    for (const char* value : {"1-http://a/x-https://b/y-One;", "1-http://a/x-https://b/y-One;x-http://a-https://b-Two",
                              "1-http://a/x-https://b/y-One;2-http://a/x"}) {
        // All values run in one session, and records from the previous value would spoil the count
        // of 1.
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
    // The text is not empty, so it gets as far as the JSON parser; the failure must end in a log
    // line and an empty result, not in an exception.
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
        // The bytes are no real video; the tests built on this look at the panel's state and
        // texts, not at its playback.
        engine::Files::WriteAll(CrossAdsManager::CacheFile(3), "cached video");
    }
    TORVALE::CrossAdsPanel* Panel() { return Cross()->crossAdsPanel.Get(); }
};

TEST_F(CrossPanel, ShowBeforeAnyDownloadPlacesThePanelInvisibly) {
    StartRun();
    Step();
    engine::RectTransform* slot = MakeContainer("Slot");
    // The last two arguments are the scale given to the slot and the delay before the show.
    // Running for a full second goes well past the 0.5 second delay.
    Bridge::Instance()->ShowCrossAds(slot, 0.8f, 0.5f);
    RunFor(1);
    EXPECT_EQ(slot->localScale().x, 0.8f);
    EXPECT_EQ(slot->localScale().z, 0.8f);
    EXPECT_EQ(slot->gameObject()->GetComponent<engine::Image>(), nullptr) << "the placeholder is removed";
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->transform()->parent(), slot);
    EXPECT_TRUE(Panel()->gameObject()->activeSelf());
    // The panel object is active while its content is not, and the frame has scale 0, so the slot
    // is taken but nothing can be seen.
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
    // The second request comes before the first one's delay is over. There is one panel, which is
    // moved and not copied, so the first slot must end up without children.
    Bridge::Instance()->ShowCrossAds(second, 1, 0.5f);
    RunFor(0.4);
    EXPECT_FALSE(Cross()->objCrossAds->activeSelf()) << "the show waits for its delay";
    // This makes one second in all: 0.5 for the delay and the rest for the frame to reach full
    // scale and opacity.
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
    // Offline, the click replaces the game's name with the notice and opens nothing, so the count
    // stays at the one page opened before.
    Panel()->ClickCrossAds();
    EXPECT_EQ(Cross()->textGameName->text, "Connect Internet!");
    EXPECT_EQ(opened.size(), 1u);

    Bridge::Instance()->HideCrossAds(nullptr);
    EXPECT_FALSE(Panel()->gameObject()->activeSelf());
}

TEST_F(CrossPanel, GameAddressThatIsNotAWebPageIsRefused) {
    StartRun();
    // The address is accepted when it is stored and shown; it is the click that checks it.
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

namespace {

// A damaged store sizes nothing: 2^31-1 stored records would be an hour of reads in the menu.
TEST_F(CrossPanel, StoredTotalOutOfRangeIsBoundedAndTheCachedGameStillShows) {
    StartRun();
    CacheOne("https://example.com/drum");
    // Replaces the total of 1 written by CacheOne. Only place 0 holds a record, so the panel has
    // to reach that one whatever the total claims.
    engine::Prefs::Get().SetInt("CROSS_ADS_TOTAL", 2147483647);
    Step();
    Bridge::Instance()->ShowCrossAds(MakeContainer("Menu"), 1, 0);
    RunFor(0.5);
    EXPECT_EQ(Cross()->textGameName->text, "Drum Party");
}

}  // namespace
