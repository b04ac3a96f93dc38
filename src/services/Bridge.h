// The one door from game code into the service layer: rewarded videos, analytics events, the
// cross-promotion view and the store, terms and privacy pages. Each operation forwards to one
// manager (AdsManager, ServicesManager, CrossAdsManager). Main thread only.
//
//   if (Bridge* b = Bridge::Instance()) b->ShowRewardedAd([item] { item->Unlock(); });
//
// The addresses of the pages come from resources/Settings/Bridge.json; the application
// identifier is the device's (resources/Settings/App.json).
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Callback.h"
#include "platform/core/GameObject.h"
#include "standins/Analytics.h"

class Bridge : public engine::Behaviour {
    LR_COMPONENT(Bridge)
public:
    // The facade, found or created; none (with an error line) once a facade object was destroyed.
    static Bridge* Instance();

    void Awake() override;
    void OnDestroy() override;

    // `completion` runs at most once, on the main thread, when the viewer earned the reward.
    void ShowRewardedAd(Callback completion);
    bool IsRewardedAdReady();
    // Scales `container`, removes its placeholder image, then shows the promotion in it after
    // `delayShow` seconds of game time when a promoted game's video is cached.
    void ShowCrossAds(engine::RectTransform* container, float scale, float delayShow);
    // Hides the one promotion view wherever it is; `container` is not used.
    void HideCrossAds(engine::RectTransform* container);
    // Held until analytics is ready, then sent in call order.
    void SendEventToFirebase(const std::string& eventName);
    // The same with parameters, in their order.
    void SendEventToFirebase(const std::string& eventName, const std::vector<engine::AnalyticsParam>& params);
    void SendEventLoadLevel(int level);  // "LevelLoaded_" + two-digit level
    void SendEventShowHint(int level);   // "Hint_" + two-digit level
    void OpenRate();
    void TermsOfService();
    void PrivacyPolicy();

    // "03" for 3, "10" for 10, "0-1" for -1.
    static std::string TwoDigitLevel(int level);
    // Store page of this app: the store prefix + "?id=" + the application identifier.
    static std::string StorePageUrl();

    // Tests that start the run again in one process.
    static void ResetForTests();

private:
    void SendEventToAdjust(const std::string& eventToken);

    static inline engine::Handle<Bridge> instance;
    static inline std::mutex lockObject;
    static inline std::atomic<bool> applicationIsQuitting{false};
};

// Game code written against the service namespace reaches the same facade.
namespace TORVALE {
using ::Bridge;
}
