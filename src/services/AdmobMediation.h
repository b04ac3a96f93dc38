// Adapter of the third network (AdMob role), one of the backup pair. Its network is told to
// deliver every notification on the main thread, so it needs no queue of its own.
#pragma once
#include <optional>
#include <string>

#include "foundation/Callback.h"
#include "platform/core/Fields.h"
#include "standins/SimulatedAdNetwork.h"
#include "services/AdsSettings.h"

namespace TORVALE {

class AdmobMediation : public engine::Behaviour {
    LR_COMPONENT(AdmobMediation)
public:
    bool isInitialized = false;
    bool isLoadAdmobAds = false;  // the first load of the run was started
    AdmobSettings admobSettings;
    std::string rewardedAdUnitId;
    std::string testDeviceId;
    std::optional<engine::AdInfo> rewardedAd;  // the loaded rewarded ad
    int retryRewardedAttempt = 0;
    Callback OnRewardEarned;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    virtual void LoadAdsSettings();
    virtual void Initialize();
    virtual bool IsRewardedAdReady();
    virtual void ShowRewardedAd(Callback completion);
    virtual void LoadRewardedAd();
    void ShowAdInspector();

protected:
    virtual engine::SimulatedAdNetwork* Network() const;

private:
    void OnInitialized(const engine::AdStartInfo& info);
    void OnAdLoaded(const engine::AdInfo& ad);
    void OnAdLoadFailed(const engine::AdError& error);
    void OnPaid(const engine::ImpressionData& d);
    void OnReward();
    bool listening_ = false;
};

}  // namespace TORVALE
