/*
 * Drives AppLovin MAX rewarded videos with two pieces of state as guards: isInitialized, set once
 * the SDK has answered Start, and rewardedAdUnitId, read by LoadAdsSettings. The id has to be set
 * before that answer is handled in Update, since InitializeRewardedAds installs the listener and
 * starts loading only when it is not empty. From then on the listener's notifications drive
 * reloads and retries, and the completion given to ShowRewardedAd waits in OnRewardEarned for the
 * reward.
 */
#include "services/MAXMediation.h"

#include "platform/core/Time.h"
#include "platform/device/Log.h"
#include "services/AdAdapterSteps.h"
#include "services/AdsManager.h"
#include "standins/Services.h"

namespace TORVALE {

void MAXMediation::VisitFields(engine::FieldVisitor& v) {
    v.Runtime("isInitialized", isInitialized);
    v.Runtime("rewardedAdUnitId", rewardedAdUnitId);
    v.Runtime("retryRewardedAttempt", retryRewardedAttempt);
}

engine::SimulatedAdNetwork* MAXMediation::Network() const {
    auto* s = engine::Services::Get();
    return s ? &s->Max() : nullptr;
}

void MAXMediation::LoadAdsSettings() {
    maxSettings = MAXSettings::LoadInstance();
    rewardedAdUnitId = maxSettings.androidRewardedAdUnitID;
}

void MAXMediation::Initialize() {
    // isInitialized turns true only when the start notification has been run from Update, not when
    // Start is called.
    if (isInitialized) return;
    auto* network = Network();
    if (!network) {
        engine::Log::Warning("MAX: no ad services in this run");
        return;
    }
    network->Start(PostToOwner(ExecuteOnMainThread, engine::Handle<MAXMediation>(this),
                               [](MAXMediation* m, const engine::AdStartInfo&) { m->OnSdkInitialized(); }));
}

void MAXMediation::OnSdkInitialized() {
    engine::Log::Debug("MAX SDK Initialized");
    isInitialized = true;
    InitializeRewardedAds();
}

void MAXMediation::InitializeRewardedAds() {
    // Without a unit id the SDK stays initialized but gets no listener and no load, and
    // IsRewardedAdReady answers false.
    if (rewardedAdUnitId.empty()) return;
    auto* network = Network();
    if (!network) return;
    engine::Handle<MAXMediation> self(this);
    // Copying the shared pointer keeps the queue alive for as long as the network holds the
    // handlers, even past this component's destruction.
    auto q = ExecuteOnMainThread;
    engine::AdNetworkListener l;
    l.loaded = PostToOwner(q, self, [](MAXMediation* m, const engine::AdInfo& ad) { m->OnRewardedAdLoaded(ad); });
    l.loadFailed = PostToOwner(q, self, [](MAXMediation* m, const std::string& unit, const engine::AdError& e) {
        m->OnRewardedAdLoadFailed(unit, e);
    });
    l.displayFailed = PostToOwner(q, self, [](MAXMediation* m, const engine::AdInfo&, const engine::AdError&) {
        m->LoadRewardedAd();
    });
    l.hidden = PostToOwner(q, self, [](MAXMediation* m, const engine::AdInfo&, bool) { m->LoadRewardedAd(); });
    l.rewarded = [q, self](const engine::AdInfo&) {
        engine::Log::Debug("Rewarded ad received reward");
        q->Enqueue([self] {
            if (auto* m = self.Get()) m->OnRewardedAdReceivedReward();
        });
    };
    l.revenuePaid = PostToOwner(q, self, [](MAXMediation* m, const engine::ImpressionData& d) {
        m->OnRewardedAdRevenuePaid(d);
    });
    network->SetListener(std::move(l));
    LoadRewardedAd();
}

// The id is not tested here: the calls within this class are reached only after
// InitializeRewardedAds has found it non-empty.
void MAXMediation::LoadRewardedAd() {
    engine::Log::Debug("Load Rewarded Ad");
    if (auto* network = Network()) network->Load(rewardedAdUnitId);
}

void MAXMediation::OnRewardedAdLoaded(const engine::AdInfo& ad) {
    engine::Log::Debug("OnRewardedAdLoaded");
    retryRewardedAttempt = 0;
    // The entry is left untouched when the network gives no revenue; with a revenue of 0.02 at 35
    // seconds of game time it becomes {0.02, 35}.
    if (!ad.revenue) return;
    if (auto* ads = AdsManager::Instance())
        ads->RewardedAdCollection.Set("max", *ad.revenue, static_cast<float>(engine::Time::time));
}

void MAXMediation::OnRewardedAdLoadFailed(const std::string&, const engine::AdError& error) {
    engine::Log::Debug("OnRewardedAdLoadFailed: " + error.message);
    AdAdapterSteps::RetryLoad(this, retryRewardedAttempt, &MAXMediation::LoadRewardedAd);
}

void MAXMediation::OnRewardedAdReceivedReward() {
    AdAdapterSteps::HandOverReward(OnRewardEarned);
}

void MAXMediation::OnRewardedAdRevenuePaid(const engine::ImpressionData& d) {
    if (!engine::Services::Get()) return;
    engine::Log::Debug("MAX ad revenue paid: {}", d.revenue);
    // The platform is reported as "AppLovin", while the revenue collection knows the same network
    // as "max"; the two names are independent.
    AdAdapterSteps::ReportImpression({.revenue = d.revenue,
                                      .platform = "AppLovin",
                                      .source = d.networkName,
                                      .unitName = d.adUnit,
                                      .format = d.format,
                                      .sdk = "applovin_max_sdk",
                                      .network = d.networkName,
                                      .unit = d.adUnit,
                                      .placement = d.placement});
}

bool MAXMediation::IsRewardedAdReady() {
    auto* network = Network();
    // The id is tested before the network is asked, so IsReady is not called with an empty one.
    return network && !rewardedAdUnitId.empty() && network->IsReady(rewardedAdUnitId);
}

void MAXMediation::ShowRewardedAd(Callback completion) {
    OnRewardEarned = std::move(completion);
    if (auto* network = Network()) network->Show(rewardedAdUnitId);
}

void MAXMediation::ShowMediationDebugger() {
    if (auto* network = Network()) network->OpenDebugTool("mediation debugger");
}

void MAXMediation::Update() { ExecuteOnMainThread->RunAll(); }

void MAXMediation::OnDestroy() {
    // Clearing the listener stops the network from posting into a queue that Update no longer
    // drains.
    if (auto* network = Network(); network && isInitialized) network->SetListener({});
}

LR_REGISTER_COMPONENT(MAXMediation, Behaviour);

}  // namespace TORVALE
