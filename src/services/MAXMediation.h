// Adapter of the first mediation network (AppLovin MAX role): keeps a rewarded video loaded,
// reports each loaded video's revenue into AdsManager::RewardedAdCollection under "max", shows it,
// and delivers the reward on the main thread. The network notifies on its own thread; every
// notification goes through ExecuteOnMainThread, drained in Update.
#pragma once
#include <memory>
#include <string>

#include "foundation/Callback.h"
#include "platform/core/Fields.h"
#include "standins/SimulatedAdNetwork.h"
#include "services/AdsSettings.h"
#include "services/ServiceSupport.h"

namespace TORVALE {

class MAXMediation : public engine::Behaviour {
    LR_COMPONENT(MAXMediation)
public:
    bool isInitialized = false;
    MAXSettings maxSettings;
    std::string rewardedAdUnitId;
    int retryRewardedAttempt = 0;
    Callback OnRewardEarned;
    std::shared_ptr<MainThreadQueue> ExecuteOnMainThread = std::make_shared<MainThreadQueue>();

    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;
    void OnDestroy() override;

    virtual void LoadAdsSettings();
    virtual void Initialize();
    virtual bool IsRewardedAdReady();
    // Replaces any earlier completion.
    virtual void ShowRewardedAd(Callback completion);
    virtual void LoadRewardedAd();
    void ShowMediationDebugger();

    // Network notifications, run on the main thread from ExecuteOnMainThread.
    void OnRewardedAdLoaded(const engine::AdInfo& ad);
    void OnRewardedAdLoadFailed(const std::string& adUnit, const engine::AdError& error);
    void OnRewardedAdReceivedReward();
    void OnRewardedAdRevenuePaid(const engine::ImpressionData& impression);

protected:
    virtual engine::SimulatedAdNetwork* Network() const;

private:
    void OnSdkInitialized();
    void InitializeRewardedAds();
};

}  // namespace TORVALE
