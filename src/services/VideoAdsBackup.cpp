/*
 * Runs one rewarded placement on an ad network and keeps it loaded between shows. LoadAdsSettings
 * has to come before Initialize, which reads the game id it copies and gives up when that is
 * empty. Initialize installs the listener and starts the network; a successful start loads the
 * placement, and the loaded event makes IsRewardedAdReady true. Events that change state are tied
 * to ExecuteOnMainThread, which Update drains. After a show ends or fails, the ready flag drops
 * and the next load begins.
 */
#include "services/VideoAdsBackup.h"

#include "platform/device/Log.h"
#include "services/AdAdapterSteps.h"
#include "standins/Services.h"

namespace TORVALE {

void VideoAdsBackup::VisitFields(engine::FieldVisitor& v) {
    v.Runtime("isInitialized", isInitialized);
    v.Runtime("videoAdsGameId", videoAdsGameId);
    v.Runtime("isRewardedAdLoaded", isRewardedAdLoaded);
}

engine::SimulatedAdNetwork* VideoAdsBackup::Network() const {
    auto* s = engine::Services::Get();
    return s ? &s->VideoAds() : nullptr;
}

// Copies the ids out of the settings once, so later changes to videoAdsSettings have no effect
// until this runs again.
void VideoAdsBackup::LoadAdsSettings() {
    videoAdsSettings = VideoAdsSettings::LoadInstance();
    videoAdsGameId = videoAdsSettings.androidGameID;
    videoAdsRewardedAdUnitId = videoAdsSettings.androidRewardedAdUnitID;
}

void VideoAdsBackup::Initialize() {
    if (videoAdsGameId.empty()) {
        engine::Log::Debug("Video Ads is not used");
        return;
    }
    auto* network = Network();
    if (!network) {
        engine::Log::Warning("Video Ads: no ad services in this run");
        return;
    }
    // Returning here leaves the installed listener and listening_ as they are when the network is
    // already running.
    if (isInitialized || network->IsStarted()) return;

    engine::Handle<VideoAdsBackup> self(this);
    // This copies the shared pointer, not the queue, so a callback holding it still has a valid
    // queue after the component is gone. The handle above covers the component itself.
    auto q = ExecuteOnMainThread;
    engine::AdNetworkListener l;
    l.loaded = PostToOwner(q, self, [](VideoAdsBackup* m, const engine::AdInfo& ad) {
        engine::Log::Debug("Ad Loaded: " + ad.adUnit);
        if (ad.adUnit == m->videoAdsRewardedAdUnitId) m->isRewardedAdLoaded = true;
    });
    // Only logs and touches no member, so it needs neither the queue nor the owner handle.
    l.loadFailed = [](const std::string& unit, const engine::AdError& e) {
        engine::Log::Debug("Error loading Ad Unit {}: {} - {}", unit, e.code, e.message);
    };
    l.displayed = [](const engine::AdInfo& ad) { engine::Log::Debug("Start Show Ad Unit " + ad.adUnit); };
    l.displayFailed = PostToOwner(q, self, [](VideoAdsBackup* m, const engine::AdInfo& ad, const engine::AdError& e) {
        engine::Log::Debug("Error showing Ad Unit {}: {} - {}", ad.adUnit, e.code, e.message);
        m->OnShowFailure(ad.adUnit);
    });
    l.hidden = PostToOwner(q, self, [](VideoAdsBackup* m, const engine::AdInfo& ad, bool watchedToEnd) {
        engine::Log::Debug("Complete Show Ad Unit " + ad.adUnit);
        m->OnShowComplete(ad.adUnit, watchedToEnd);
    });
    // Installed before Start so that no event raised by the start is missed.
    network->SetListener(std::move(l));
    listening_ = true;
    network->Start(PostToOwner(q, self, [](VideoAdsBackup* m, const engine::AdStartInfo& info) {
        m->OnInitializationComplete(info);
    }));
}

void VideoAdsBackup::OnInitializationComplete(const engine::AdStartInfo& info) {
    // After a failed start nothing is loaded, so the ready flag stays false and ShowRewardedAd has
    // no video prepared.
    if (!info.ok) {
        engine::Log::Debug("Video Ads Initialization Failed: " + info.error);
        return;
    }
    engine::Log::Debug("Video Ads initialization complete.");
    isInitialized = true;
    LoadPlacement();
}

void VideoAdsBackup::LoadPlacement() {
    if (auto* network = Network()) network->Load(videoAdsRewardedAdUnitId);
}

void VideoAdsBackup::OnShowComplete(const std::string& placement, bool watchedToEnd) {
    if (placement != videoAdsRewardedAdUnitId) return;
    // Skipped or undetermined: no reward, but the placement is loaded again either way.
    if (watchedToEnd) {
        engine::Log::Debug("Video Ads Rewarded Ad Completed");
        AdAdapterSteps::HandOverReward(OnRewardEarned);
    }
    // Cleared before the reload, so the placement counts as not ready until the next loaded event
    // for this unit.
    isRewardedAdLoaded = false;
    LoadPlacement();
}

void VideoAdsBackup::OnShowFailure(const std::string& placement) {
    if (placement != videoAdsRewardedAdUnitId) return;
    // The network drops its loaded video on a failed show: one failure must not end the backup
    // for the rest of the run, so the placement is loaded again.
    isRewardedAdLoaded = false;
    LoadPlacement();
}

bool VideoAdsBackup::IsRewardedAdReady() { return !videoAdsGameId.empty() && isRewardedAdLoaded; }

// Does not test the ready flag; callers ask IsRewardedAdReady first. One completion is held at a
// time, and a new call replaces it.
void VideoAdsBackup::ShowRewardedAd(Callback completion) {
    if (videoAdsGameId.empty()) return;
    OnRewardEarned = std::move(completion);
    engine::Log::Debug("Video Ads Show Rewarded Ad: " + videoAdsRewardedAdUnitId);
    if (auto* network = Network()) network->Show(videoAdsRewardedAdUnitId);
}

void VideoAdsBackup::Update() { ExecuteOnMainThread->RunAll(); }

void VideoAdsBackup::OnDestroy() {
    // listening_ limits this to an adapter that installed a listener, so one that was never
    // initialized does not clear a listener set by something else.
    if (auto* network = Network(); network && listening_) network->SetListener({});
}

LR_REGISTER_COMPONENT(VideoAdsBackup, Behaviour);

}  // namespace TORVALE
