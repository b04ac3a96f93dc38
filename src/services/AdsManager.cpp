/*
 * Decides which of four ad networks plays a rewarded video. Awake loads every adapter's settings
 * and Start initializes them, so the identifiers are in place before a network starts.
 * ShowRewardedAd only queues a request; Update drains the queue, and ChooseAndShow compares the
 * revenues in RewardedAdCollection, falls back to the other mediation network and then to the
 * backup pair. The completion is moved into the one adapter that shows.
 */
#include "services/AdsManager.h"

#include "platform/device/Log.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "services/TestMode.h"

LR_ENUM_NAMES(TORVALE::BackupAdNetworkType, {0, "VideoAds"}, {1, "Admob"})

namespace TORVALE {

void AdsManager::VisitFields(engine::FieldVisitor& v) {
    v("max", max);
    v("ironSource", ironSource);
    v("admob", admob);
    v("videoAds", videoAds);
    v("adImpressionKeyAdjust", adImpressionKeyAdjust);
    v("testMode", testMode);
    v.Runtime("adTimeOut", adTimeOut);
    v.Runtime("BackupAdNetwork", BackupAdNetwork);
}

void AdsManager::Awake() {
    Singleton<AdsManager>::Awake();
    // A duplicate stops here, so only the registered instance touches the adapters.
    if (instance.Get() != this) return;
    max->LoadAdsSettings();
    ironSource->LoadAdsSettings();
    admob->LoadAdsSettings();
    videoAds->LoadAdsSettings();
    if (testMode) ironSource->EnableTestSuite();
}

void AdsManager::Start() {
    if (testMode) {
        engine::InstantiateResult r = engine::Templates::Instantiate("TestMode", transform());
        if (r.root) {
            r.root->SetName("TestMode");
            if (auto* panel = r.root->GetComponent<TestMode>()) {
                // The buttons keep a handle, not a raw pointer, so a click after this manager is
                // gone does nothing.
                engine::Handle<AdsManager> self(this);
                auto listen = [](const engine::Handle<engine::Button>& button, std::function<void()> f) {
                    if (auto* b = button.Get()) b->onClick.AddListener(std::move(f));
                };
                listen(panel->btnShowMAXMediationDebugger, [self] {
                    if (auto* m = self.Get()) m->OnOpenMAXTestMode();
                });
                listen(panel->btnShowIronSourceTestSuite, [self] {
                    if (auto* m = self.Get()) m->OnOpenISTestMode();
                });
                listen(panel->btnShowAdmobAdInspector, [self] {
                    if (auto* m = self.Get()) m->OnOpenAdmobTestMode();
                });
                panel->OnOpen();
            }
        }
    }
    max->Initialize();
    ironSource->Initialize();
    videoAds->Initialize();
    admob->Initialize();
}

void AdsManager::Update() { ExecuteOnMainThread.RunAll(); }

// An empty game id means the network is not used, whatever its loaded flag says.
bool AdsManager::VideoAdsReady() { return !videoAds->videoAdsGameId.empty() && videoAds->isRewardedAdLoaded; }

// The answer is a snapshot: the show itself runs later from the queue, so ChooseAndShow checks
// readiness again.
bool AdsManager::IsRewardedAdReady() {
    if (max->IsRewardedAdReady()) return true;
    if (ironSource->IsRewardedAdReady()) return true;
    if (VideoAdsReady()) return true;
    return admob->IsRewardedAdReady();
}

void AdsManager::ShowRewardedAd(Callback completion) {
    engine::Handle<AdsManager> self(this);
    ExecuteOnMainThread.Enqueue([self, completion] {
        if (auto* m = self.Get()) m->ChooseAndShow(completion);
    });
}

void AdsManager::ChooseAndShow(Callback completion) {
    if (RewardedAdCollection.Empty()) {
        ShowBackupRewardedAd(std::move(completion));
        return;
    }
    // Equal revenues go to the later entry: the best is kept only while strictly richer.
    auto best = RewardedAdCollection.begin();
    for (auto it = std::next(best); it != RewardedAdCollection.end(); ++it)
        if (!(best->second.revenue > it->second.revenue)) best = it;

    const float now = static_cast<float>(engine::Time::time);
    // A missing entry is never stale. With adTimeOut at 30, a video loaded at 100 s is stale at
    // 131 s but not at exactly 130 s.
    auto stale = [&](const char* key) {
        const RewardedAdEntry* e = RewardedAdCollection.Find(key);
        return e && now - e->loadedAt > adTimeOut;
    };
    // The richest entry only names the first choice; its adapter is still asked whether it can
    // show. The loser's old video is reloaded only when the first choice shows, not when a
    // fallback does.
    if (best->first == "max") {
        if (max->IsRewardedAdReady()) {
            max->ShowRewardedAd(std::move(completion));
            if (stale("ironSource")) ironSource->LoadRewardedAd();
        } else if (ironSource->IsRewardedAdReady()) {
            ironSource->ShowRewardedAd(std::move(completion));
        } else {
            ShowBackupRewardedAd(std::move(completion));
        }
    } else {
        // Every key other than "max" lands in this branch.
        if (ironSource->IsRewardedAdReady()) {
            ironSource->ShowRewardedAd(std::move(completion));
            if (stale("max")) max->LoadRewardedAd();
        } else if (max->IsRewardedAdReady()) {
            max->ShowRewardedAd(std::move(completion));
        } else {
            ShowBackupRewardedAd(std::move(completion));
        }
    }
}

// Tries the preferred backup first and the other one second. If neither is ready, the completion
// is dropped without being called, so no reward is given.
void AdsManager::ShowBackupRewardedAd(Callback completion) {
    if (BackupAdNetwork == BackupAdNetworkType::Admob) {
        if (admob->IsRewardedAdReady()) admob->ShowRewardedAd(std::move(completion));
        else if (VideoAdsReady()) videoAds->ShowRewardedAd(std::move(completion));
        else engine::Log::Debug("Rewarded Ad is not ready");
    } else {
        if (VideoAdsReady()) videoAds->ShowRewardedAd(std::move(completion));
        else if (admob->IsRewardedAdReady()) admob->ShowRewardedAd(std::move(completion));
        else engine::Log::Debug("Rewarded Ad is not ready");
    }
}

void AdsManager::SetAdTimeOut(float seconds) { adTimeOut = seconds; }

void AdsManager::SetBackupNetwork(int id) {
    // Checked before the cast, so the enum holds just its two named values.
    if (id == 0 || id == 1) BackupAdNetwork = static_cast<BackupAdNetworkType>(id);
}

void AdsManager::OnOpenMAXTestMode() { max->ShowMediationDebugger(); }
void AdsManager::OnOpenISTestMode() { ironSource->ShowTestSuite(); }
void AdsManager::OnOpenAdmobTestMode() { admob->ShowAdInspector(); }

LR_REGISTER_COMPONENT(AdsManager, Behaviour);

}  // namespace TORVALE
