// Cross promotion: parses the promoted games of remote configuration ("ad_inhouse":
// "id-videoUrl-gameUrl-gameName;..."), downloads each game's video once into
// "<data dir>/cache{id}.mp4", remembers the records in the preference store (CROSS_ADS_TOTAL,
// CROSS_ADS_INFO<i>), and shows a random cached one in whichever container asks. One panel for the
// whole app; each show moves it. Main thread only.
#pragma once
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
}

namespace TORVALE {

class CrossAdsManager : public Singleton<CrossAdsManager> {
    LR_COMPONENT(CrossAdsManager)
public:
    static constexpr const char* kViewTexture = "CrossAds/CrossAdsView";
    static constexpr std::size_t kMaxVideoBytes = 32u * 1024 * 1024;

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
    // Downloads started and not yet finished.
    int DownloadsInFlight() const { return downloadsInFlight_; }

private:
    void ParseAndDownload(const std::string& value);
    // Several run at once; each stores its record only once its video is written.
    void DownloadVideo(const CrossAdsInfo& info, int index);
    void DownloadFinished(const CrossAdsInfo& info, int index, const engine::WebResult& result);
    void ShowStep();
    int downloadsInFlight_ = 0;
};

}  // namespace TORVALE
