// Adapter of the second mediation network (ironSource role). Same shape as MAXMediation; its map
// key is "ironSource", and an empty app key means the network is not used: every operation then
// does nothing and it is never ready.
#pragma once
#include <memory>
#include <string>

#include "foundation/Callback.h"
#include "platform/core/Fields.h"
#include "standins/SimulatedAdNetwork.h"
#include "services/AdsSettings.h"
#include "services/ServiceSupport.h"

namespace TORVALE {

class IronSourceMediation : public engine::Behaviour {
    LR_COMPONENT(IronSourceMediation)
public:
    IronSourceSettings ironSourceSettings;
    std::string appKey;
    int retryRewardedAttempt = 0;
    Callback OnRewardEarned;
    std::shared_ptr<MainThreadQueue> ExecuteOnMainThread = std::make_shared<MainThreadQueue>();

    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    virtual void LoadAdsSettings();
    virtual void Initialize();
    virtual bool IsRewardedAdReady();
    // With no app key the completion is dropped.
    virtual void ShowRewardedAd(Callback completion);
    virtual void LoadRewardedAd();
    // Must run before Initialize; marks the network's metadata "is_test_suite" = "enable".
    void EnableTestSuite();
    void ShowTestSuite();
    void LaunchTestSuite();

    // Network notifications, run on the main thread from ExecuteOnMainThread.
    void OnRewardedAdLoaded(const engine::AdInfo& ad);
    void OnRewardedAdLoadFailed(const engine::AdError& error);
    void OnRewardedAdReceivedReward();
    void OnImpressionData(const engine::ImpressionData& impression);

protected:
    virtual engine::SimulatedAdNetwork* Network() const;

private:
    void OnSdkInitialized();
    void InitializeRewardedAds();
    // The network holds one rewarded slot per app: the app key names it.
    const std::string& RewardedUnit() const { return appKey; }
    bool started_ = false;
};

}  // namespace TORVALE
