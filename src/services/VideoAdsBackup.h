// Adapter of the fourth network (the video-ads role), the other member of the backup pair. An
// empty game id means the network is not used. The placement is loaded at start and again after
// each show; a failed load is only logged (no retry in this run).
#pragma once
#include <memory>
#include <string>

#include "foundation/Callback.h"
#include "platform/core/Fields.h"
#include "standins/SimulatedAdNetwork.h"
#include "services/AdsSettings.h"
#include "services/ServiceSupport.h"

namespace TORVALE {

class VideoAdsBackup : public engine::Behaviour {
    LR_COMPONENT(VideoAdsBackup)
public:
    bool isInitialized = false;
    VideoAdsSettings videoAdsSettings;
    std::string videoAdsGameId;
    std::string videoAdsRewardedAdUnitId;
    Callback OnRewardEarned;
    std::shared_ptr<MainThreadQueue> ExecuteOnMainThread = std::make_shared<MainThreadQueue>();
    bool isRewardedAdLoaded = false;

    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;
    void OnDestroy() override;

    virtual void LoadAdsSettings();
    virtual void Initialize();
    virtual bool IsRewardedAdReady();
    virtual void ShowRewardedAd(Callback completion);

protected:
    virtual engine::SimulatedAdNetwork* Network() const;

private:
    void OnInitializationComplete(const engine::AdStartInfo& info);
    void LoadPlacement();
    void OnShowComplete(const std::string& placement, bool watchedToEnd);
    void OnShowFailure(const std::string& placement);
    bool listening_ = false;
};

}  // namespace TORVALE
