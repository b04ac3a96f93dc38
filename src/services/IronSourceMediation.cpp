/*
 * Runs one rewarded-video slot through a cycle of load, show and reload on the ironSource network.
 * LoadAdsSettings has to come first, because the app key it reads gates the operations that
 * follow; Initialize then starts the network, and the start notification installs the listener and
 * asks for the first video. Notifications wait in ExecuteOnMainThread until Update runs them. A
 * hidden or failed display leads straight to the next load, while a failed load goes through
 * AdAdapterSteps::RetryLoad.
 */
#include "services/IronSourceMediation.h"

#include "platform/core/Time.h"
#include "platform/device/Log.h"
#include "services/AdAdapterSteps.h"
#include "services/AdsManager.h"
#include "standins/Services.h"

namespace TORVALE {

void IronSourceMediation::VisitFields(engine::FieldVisitor& v) {
    v.Runtime("appKey", appKey);
    v.Runtime("retryRewardedAttempt", retryRewardedAttempt);
}

// Looked up afresh on each call, so no pointer is kept past the services object; null means this
// run has none, and callers test for it.
engine::SimulatedAdNetwork* IronSourceMediation::Network() const {
    auto* s = engine::Services::Get();
    return s ? &s->IronSource() : nullptr;
}

void IronSourceMediation::LoadAdsSettings() {
    ironSourceSettings = IronSourceSettings::LoadInstance();
    appKey = ironSourceSettings.androidAppKey;
}

void IronSourceMediation::EnableTestSuite() {
    if (appKey.empty()) return;
    if (auto* network = Network()) network->SetMetaData("is_test_suite", "enable");
}

void IronSourceMediation::ShowTestSuite() {
    if (appKey.empty()) return;
    if (auto* network = Network()) network->OpenDebugTool("test suite");
}

void IronSourceMediation::LaunchTestSuite() { ShowTestSuite(); }

void IronSourceMediation::Initialize() {
    if (appKey.empty()) {
        engine::Log::Debug("IronSource is not used");
        return;
    }
    auto* network = Network();
    if (!network) {
        engine::Log::Warning("IronSource: no ad services in this run");
        return;
    }
    // Rewarded videos are loaded by hand (LoadRewardedAd), never by the network on its own.
    network->SetMetaData("manual_rewarded_load", "true");
    network->Start(PostToOwner(ExecuteOnMainThread, engine::Handle<IronSourceMediation>(this),
                               [](IronSourceMediation* m, const engine::AdStartInfo&) { m->OnSdkInitialized(); }));
}

void IronSourceMediation::OnSdkInitialized() {
    engine::Log::Debug("IronSource SDK Initialized");
    started_ = true;
    InitializeRewardedAds();
}

void IronSourceMediation::InitializeRewardedAds() {
    auto* network = Network();
    if (!network) return;
    engine::Handle<IronSourceMediation> self(this);
    // The handlers share ownership of the queue, so a notification that comes after the component
    // is gone still has a live queue to post into; the posted action checks the handle before it
    // touches the component.
    auto q = ExecuteOnMainThread;
    engine::AdNetworkListener l;
    l.loaded = PostToOwner(q, self, [](IronSourceMediation* m, const engine::AdInfo& ad) { m->OnRewardedAdLoaded(ad); });
    l.loadFailed = PostToOwner(q, self, [](IronSourceMediation* m, const std::string&, const engine::AdError& e) {
        m->OnRewardedAdLoadFailed(e);
    });
    l.displayFailed = PostToOwner(q, self, [](IronSourceMediation* m, const engine::AdInfo&, const engine::AdError&) {
        m->LoadRewardedAd();
    });
    l.hidden = PostToOwner(q, self, [](IronSourceMediation* m, const engine::AdInfo&, bool) { m->LoadRewardedAd(); });
    // Unlike PostToOwner, this logs at once on the notifying thread and leaves only the reward
    // itself for Update. The ad info is not used, so it is not copied into the action.
    l.rewarded = [q, self](const engine::AdInfo&) {
        engine::Log::Debug("Rewarded ad received reward");
        q->Enqueue([self] {
            if (auto* m = self.Get()) m->OnRewardedAdReceivedReward();
        });
    };
    // Impression data of every ad.
    l.revenuePaid = PostToOwner(q, self, [](IronSourceMediation* m, const engine::ImpressionData& d) {
        m->OnImpressionData(d);
    });
    // The listener goes in before the first load, otherwise that load's result could arrive with
    // nobody to receive it.
    network->SetListener(std::move(l));
    LoadRewardedAd();
}

void IronSourceMediation::LoadRewardedAd() {
    if (appKey.empty()) return;
    engine::Log::Debug("Load Rewarded Ad");
    if (auto* network = Network()) network->Load(RewardedUnit());
}

void IronSourceMediation::OnRewardedAdLoaded(const engine::AdInfo& ad) {
    engine::Log::Debug("OnRewardedAdLoaded");
    // A success ends the run of failures, so the next failure counts as the first again.
    retryRewardedAttempt = 0;
    // A video without a revenue figure leaves the collection as it is: an earlier entry under this
    // key keeps its old revenue and time.
    if (!ad.revenue) return;
    if (auto* ads = AdsManager::Instance())
        ads->RewardedAdCollection.Set("ironSource", *ad.revenue, static_cast<float>(engine::Time::time));
}

void IronSourceMediation::OnRewardedAdLoadFailed(const engine::AdError& error) {
    engine::Log::Debug("OnRewardedAdLoadFailed: " + error.message);
    AdAdapterSteps::RetryLoad(this, retryRewardedAttempt, &IronSourceMediation::LoadRewardedAd);
}

void IronSourceMediation::OnRewardedAdReceivedReward() {
    AdAdapterSteps::HandOverReward(OnRewardEarned);
}

void IronSourceMediation::OnImpressionData(const engine::ImpressionData& d) {
    if (!engine::Services::Get()) return;
    engine::Log::Debug("IronSource impression revenue: {}", d.revenue);
    AdAdapterSteps::ReportImpression({.revenue = d.revenue,
                                      .platform = "ironSource",
                                      .source = d.networkName,
                                      .unitName = d.instanceName,
                                      .format = d.format,
                                      .sdk = "ironsource_sdk",
                                      .network = d.networkName,
                                      .unit = d.format,
                                      .placement = d.placement});
}

bool IronSourceMediation::IsRewardedAdReady() {
    if (appKey.empty()) return false;
    auto* network = Network();
    return network && network->IsReady(RewardedUnit());
}

// The completion is stored before Show because OnRewardedAdReceivedReward takes it from
// OnRewardEarned. Readiness is not checked here; IsRewardedAdReady answers that.
void IronSourceMediation::ShowRewardedAd(Callback completion) {
    if (appKey.empty()) return;
    OnRewardEarned = std::move(completion);
    if (auto* network = Network()) network->Show(RewardedUnit());
}

void IronSourceMediation::OnApplicationPause(bool paused) {
    if (appKey.empty()) return;
    if (auto* network = Network()) network->SetMetaData("app_paused", paused ? "true" : "false");
}

void IronSourceMediation::Update() { ExecuteOnMainThread->RunAll(); }

void IronSourceMediation::OnDestroy() {
    // Only a component whose start was notified clears the listener, so one that never got that
    // far leaves a listener set by another in place.
    if (auto* network = Network(); network && started_) network->SetListener({});
}

LR_REGISTER_COMPONENT(IronSourceMediation, Behaviour);

}  // namespace TORVALE
