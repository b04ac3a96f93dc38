// Cross promotion: parses the promoted games of remote configuration ("ad_inhouse":
// "id-videoUrl-gameUrl-gameName;..."), downloads each game's video once into
// "<data dir>/cache{id}.mp4", remembers the records in the preference store (CROSS_ADS_TOTAL,
// CROSS_ADS_INFO<i>), and shows a random cached one in whichever container asks. One panel for the
// whole app; each show moves it. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "platform/core/Fields.h"
#include "platform/scene/VideoPlayer.h"
#include "platform/ui/Ui.h"
#include "services/CrossAdsInfo.h"
#include "services/CrossAdsPanel.h"
#include "services/ServiceSupport.h"

namespace engine {
struct WebResult;
class VideoProbe;
}

namespace TORVALE {

class CrossAdsManager : public Singleton<CrossAdsManager> {
    LR_COMPONENT(CrossAdsManager)
public:
    static constexpr const char* kViewTexture = "CrossAds/CrossAdsView";
    // The promotion list comes from a server: everything it can make us hold is bounded.
    static constexpr std::size_t kMaxVideoBytes = 32u * 1024 * 1024;   // one download
    static constexpr std::uint64_t kMaxCacheBytes = 64u * 1024 * 1024; // every cached video together
    static constexpr int kMaxRecords = 16;           // records read from one list; the rest are ignored
    static constexpr int kMaxDownloads = 2;          // downloads at the same time; the others wait
    static constexpr std::size_t kMaxNameBytes = 64; // longer game names are cut (whole characters)
    static constexpr std::size_t kMaxUrlBytes = 2048;  // a longer address makes the record unreadable
    static constexpr std::uint64_t kMinVideoRoom = 256u * 1024;  // less room than this: no download

    engine::Handle<CrossAdsPanel> crossAdsPanel;
    engine::Handle<engine::VideoPlayer> videoPlayer;
    engine::Handle<engine::GameObject> viewFrame;
    engine::Handle<engine::GameObject> objCrossAds;
    engine::Handle<engine::CanvasGroup> viewFrameCanvasGroup;
    engine::Handle<engine::Text> textGameName;
    std::optional<CrossAdsInfo> input;  // the record on show
    std::vector<CrossAdsInfo> listCrossAdsInfo;
    MainThreadQueue ExecuteOnMainThread;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void InitCrossAds(const std::string& value);
    void ShowCrossAds(engine::RectTransform* containter, float delay);
    void HideCrossAds();
    // Tap action: the shown game's page, or "Connect Internet!" when offline.
    void LoadLinkGame();
    int CrossAdsTotal() const;
    void SetCrossAdsTotal(int total);
    std::optional<CrossAdsInfo> DownloadCrossAdsInfo();

    std::optional<CrossAdsInfo> LoadCrossAdsInfo(int index) const;
    void SaveCrossAdsInfo(const CrossAdsInfo& info, int index);
    static std::string CacheFile(int id);
    // Downloads asked for and not yet finished (running, having their video checked, or waiting
    // for a turn).
    int DownloadsInFlight() const { return static_cast<int>(running_.size() + waiting_.size()); }

private:
    struct Download {
        CrossAdsInfo info;
        int index = 0;
        std::uint64_t reserved = 0;  // cache bytes held for it while it runs
        std::shared_ptr<engine::VideoProbe> probe;  // the check of the downloaded file, once it is in
    };
    void ParseAndDownload(const std::string& value);
    // Up to kMaxDownloads run at once; each stores its record only once its video is in place.
    void DownloadVideo(const CrossAdsInfo& info, int index);
    void StartWaitingDownloads();
    void DownloadFinished(int id, const engine::WebResult& result);
    // The answer of the check of a downloaded video, which may come in a later frame.
    void VideoChecked(int id, bool playable, const std::string& why);
    // Removes cached videos no record refers to and pieces of downloads a crash left behind.
    void RemoveUnusedCacheFiles();
    std::uint64_t CacheBytes() const;
    void ShowStep();
    std::vector<Download> running_;
    std::vector<Download> waiting_;
    bool cacheFullLogged_ = false;
};

}  // namespace TORVALE
