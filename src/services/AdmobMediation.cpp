/*
 * Keeps a rewarded video loaded from one network, shows it on request and passes on its reward and
 * revenue. LoadAdsSettings has to run before Initialize, which sends the test device id, and
 * before a load, which needs the ad unit id. Initialize installs the listener and starts the
 * network, and a good start begins the first load. From then on notifications drive the cycle: a
 * closed or failed show loads the next video at once, while a failed load waits before its retry.
 * An empty ad unit id turns loading and showing off.
 */
#include "services/AdmobMediation.h"

#include "platform/device/Log.h"
#include "services/AdAdapterSteps.h"
#include "standins/Services.h"

namespace TORVALE {

void AdmobMediation::VisitFields(engine::FieldVisitor& v) {
    v.Runtime("isInitialized", isInitialized);
    v.Runtime("isLoadAdmobAds", isLoadAdmobAds);
    v.Runtime("rewardedAdUnitId", rewardedAdUnitId);
    v.Runtime("retryRewardedAttempt", retryRewardedAttempt);
}

// Looked up on each call and null without ad services, so callers check the result.
engine::SimulatedAdNetwork* AdmobMediation::Network() const {
    auto* s = engine::Services::Get();
    return s ? &s->Admob() : nullptr;
}

void AdmobMediation::LoadAdsSettings() {
    admobSettings = AdmobSettings::LoadInstance();
    rewardedAdUnitId = admobSettings.androidRewardedAdUnitID;
    testDeviceId = admobSettings.testDeviceId;
}

void AdmobMediation::Initialize() {
    // The flag is set only by a successful start report, so Initialize can be called again after a
    // failed start.
    if (isInitialized) return;
    auto* network = Network();
    if (!network) {
        engine::Log::Warning("Admob: no ad services in this run");
        return;
    }
    engine::Log::Debug("Admob Initialize");
    // Reads, changes and writes back the whole record, so its other settings survive. The handlers
    // below change members without a lock and depend on main-thread delivery.
    engine::AdNetworkBehaviour b = network->Behaviour();
    b.notifyThread = engine::NotifyThread::Main;
    network->SetBehaviour(b);
    network->SetMetaData("test_device_ids", testDeviceId.empty() ? "SIMULATOR" : "SIMULATOR," + testDeviceId);

    // The callbacks hold a handle instead of `this`, so a notification arriving after the
    // component is gone finds null and skips it.
    engine::Handle<AdmobMediation> self(this);
    engine::AdNetworkListener l;
    l.loaded = [self](const engine::AdInfo& ad) {
        if (auto* m = self.Get()) m->OnAdLoaded(ad);
    };
    l.loadFailed = [self](const std::string&, const engine::AdError& e) {
        if (auto* m = self.Get()) m->OnAdLoadFailed(e);
    };
    l.displayed = [](const engine::AdInfo&) {
        engine::Log::Debug("Rewarded ad full screen content opened.");
        engine::Log::Debug("Rewarded ad recorded an impression.");
    };
    l.displayFailed = [self](const engine::AdInfo&, const engine::AdError& e) {
        engine::Log::Error("Rewarded ad failed to open full screen content with error : " + e.message);
        if (auto* m = self.Get()) m->LoadRewardedAd();
    };
    l.hidden = [self](const engine::AdInfo&, bool) {
        engine::Log::Debug("Rewarded ad full screen content closed.");
        if (auto* m = self.Get()) m->LoadRewardedAd();
    };
    l.rewarded = [self](const engine::AdInfo&) {
        if (auto* m = self.Get()) m->OnReward();
    };
    l.revenuePaid = [self](const engine::ImpressionData& d) {
        if (auto* m = self.Get()) m->OnPaid(d);
    };
    // Installed before Start, so the network has its listener when the first load begins.
    network->SetListener(std::move(l));
    listening_ = true;
    network->Start([self](const engine::AdStartInfo& info) {
        if (auto* m = self.Get()) m->OnInitialized(info);
    });
}

void AdmobMediation::OnInitialized(const engine::AdStartInfo& info) {
    if (!info.ok) {
        engine::Log::Error("Admob initialization status is missing: " + info.error);
        return;
    }
    for (const auto& [name, state] : info.adapters) engine::Log::Debug("Adapter {} is {}", name, state);
    engine::Log::Debug("Admob Initialized");
    isInitialized = true;
    // Stops a repeated start report from loading again; later loads come from the show and retry
    // paths.
    if (!isLoadAdmobAds) {
        LoadRewardedAd();
        isLoadAdmobAds = true;
    }
}

void AdmobMediation::LoadRewardedAd() {
    if (rewardedAdUnitId.empty()) return;
    // Dropped before the request, so IsRewardedAdReady answers false until OnAdLoaded stores the
    // new video.
    rewardedAd.reset();
    engine::Log::Debug("Loading the rewarded ad.");
    if (auto* network = Network()) network->Load(rewardedAdUnitId);
}

void AdmobMediation::OnAdLoaded(const engine::AdInfo& ad) {
    engine::Log::Debug("Rewarded ad loaded with response : " + ad.responseInfo);
    rewardedAd = ad;
    // The next failure counts from one again, with the delay of a first attempt.
    retryRewardedAttempt = 0;
}

void AdmobMediation::OnAdLoadFailed(const engine::AdError& error) {
    engine::Log::Error("Rewarded ad failed to load an ad with error : " + error.message);
    AdAdapterSteps::RetryLoad(this, retryRewardedAttempt, &AdmobMediation::LoadRewardedAd);
}

void AdmobMediation::OnPaid(const engine::ImpressionData& d) {
    if (!engine::Services::Get()) return;
    engine::Log::Debug("Rewarded ad paid {} {}.", d.valueMicros, d.currency);
    // The value arrives in millionths: 12500 becomes 0.0125 of the currency.
    const float revenue = static_cast<float>(d.valueMicros) / 1000000.0f;
    engine::Log::Debug("Track Rewarded Ad Revenue: {} - {}", revenue, d.networkName);
    // The platform is left empty, so ReportImpression skips the analytics event and sends only the
    // two attribution reports.
    AdAdapterSteps::ReportImpression(
        {.revenue = revenue, .currency = d.currency, .sdk = "admob_sdk", .network = d.networkName});
}

void AdmobMediation::OnReward() {
    AdAdapterSteps::HandOverReward(OnRewardEarned);
}

bool AdmobMediation::IsRewardedAdReady() {
    // Needs both the ad recorded here and the network's own agreement.
    if (rewardedAdUnitId.empty() || !rewardedAd) return false;
    auto* network = Network();
    return network && network->IsReady(rewardedAdUnitId);
}

void AdmobMediation::ShowRewardedAd(Callback completion) {
    if (rewardedAdUnitId.empty()) return;
    // Replaces the completion of an earlier show. This class runs it only from OnReward, so a
    // video closed without a reward does not call it.
    OnRewardEarned = std::move(completion);
    if (!rewardedAd) return;
    if (auto* network = Network()) network->Show(rewardedAdUnitId);
}

void AdmobMediation::ShowAdInspector() {
    engine::Log::Debug("Opening ad Inspector.");
    auto* network = Network();
    if (!network) return;
    network->OpenDebugTool("ad inspector", [](const std::string& error) {
        if (!error.empty()) engine::Log::Debug("Ad Inspector failed to open with error: " + error);
        else engine::Log::Debug("Ad Inspector opened successfully.");
    });
}

void AdmobMediation::OnDestroy() {
    // Clears the listener only if this component installed one, leaving the network untouched when
    // Initialize never got that far.
    if (auto* network = Network(); network && listening_) network->SetListener({});
}

LR_REGISTER_COMPONENT(AdmobMediation, Behaviour);

}  // namespace TORVALE
