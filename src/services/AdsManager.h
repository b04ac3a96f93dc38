// Chooses which network shows a rewarded video and keeps the four adapters loaded. The two
// mediation networks compete on the revenue of their loaded videos; when neither can show, the
// backup pair is tried in the order remote configuration chose. Reached through Bridge.
#pragma once
#include <string>

#include "foundation/Callback.h"
#include "foundation/Singleton.h"
#include "platform/core/Fields.h"
#include "services/AdmobMediation.h"
#include "services/BackupAdNetworkType.h"
#include "services/IronSourceMediation.h"
#include "services/MAXMediation.h"
#include "services/RewardedAdCollection.h"
#include "services/ServiceSupport.h"
#include "services/VideoAdsBackup.h"

namespace TORVALE {

class AdsManager : public Singleton<AdsManager> {
    LR_COMPONENT(AdsManager)
public:
    engine::Handle<MAXMediation> max;
    engine::Handle<IronSourceMediation> ironSource;
    engine::Handle<AdmobMediation> admob;
    engine::Handle<VideoAdsBackup> videoAds;
    std::string adImpressionKeyAdjust;  // attribution token sent with every impression's revenue
    bool testMode = false;

    MainThreadQueue ExecuteOnMainThread;
    TORVALE::RewardedAdCollection RewardedAdCollection;
    float adTimeOut = 30;  // seconds after which the losing network's loaded video is reloaded
    BackupAdNetworkType BackupAdNetwork = BackupAdNetworkType::VideoAds;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;

    bool IsRewardedAdReady();
    // The choice runs in the next frame's Update.
    void ShowRewardedAd(Callback completion);
    void ShowBackupRewardedAd(Callback completion);
    void SetAdTimeOut(float seconds);
    // 0: VideoAds first, 1: Admob first; other values are ignored.
    void SetBackupNetwork(int id);

private:
    void ChooseAndShow(Callback completion);
    bool VideoAdsReady();
    void OnOpenMAXTestMode();
    void OnOpenISTestMode();
    void OnOpenAdmobTestMode();
};

}  // namespace TORVALE
