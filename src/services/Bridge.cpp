/*
 * Passes requests from game code on to the ad, cross-promotion and analytics managers, looked up
 * again at each call; when a manager is missing the request is dropped. The page methods read
 * their settings, build an address and hand it to Open, which logs a warning when the address is
 * empty. One registered instance serves all callers: Instance() finds or creates it, Awake
 * registers it, and its OnDestroy sets a flag that makes Instance() return null until
 * ResetForTests clears it.
 */
#include "services/Bridge.h"

#include <nlohmann/json.hpp>

#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/core/Assets.h"
#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"
#include "services/AdsManager.h"
#include "services/CrossAdsManager.h"
#include "services/ServicesManager.h"

namespace {

struct PageSettings {
    std::string storePagePrefix;
    std::string termsOfServiceUrl;
    std::string privacyPolicyUrl;
    std::string privacyPolicyPage;  // beside the page, in the browser (shipped with the game)
};

// Reads the settings afresh on each call. When the asset is missing or is not an object, all
// fields stay empty, so the callers end in Open's warning and no page is opened.
PageSettings LoadPageSettings() {
    PageSettings s;
    std::string why;
    auto asset = engine::Assets::Load<engine::JsonAsset>("Settings/Bridge", &why);
    if (!asset || !asset->value.is_object()) {
        engine::Log::Error("Settings/Bridge cannot be read: {}", asset ? "not a JSON object" : why);
        return s;
    }
    const auto& j = asset->value;
    s.storePagePrefix = engine::JsonString(j, "storePagePrefix", asset->file);
    s.termsOfServiceUrl = engine::JsonString(j, "termsOfServiceUrl", asset->file);
    s.privacyPolicyUrl = engine::JsonString(j, "privacyPolicyUrl", asset->file);
    // This key may be left out; PrivacyPolicy then falls back to privacyPolicyUrl.
    if (j.contains("privacyPolicyPage")) s.privacyPolicyPage = engine::JsonString(j, "privacyPolicyPage", asset->file);
    return s;
}

void Open(const std::string& url, const char* what) {
    if (url.empty()) {
        engine::Log::Warning("No address for the {} page", what);
        return;
    }
    engine::Device::OpenURL(url);
}

}  // namespace

Bridge* Bridge::Instance() {
    if (applicationIsQuitting) {
        engine::Log::Error(
            "[Singleton] Instance 'Bridge' already destroyed on application quit. Won't create again - returning null.");
        return nullptr;
    }
    if (!instance) {
        std::lock_guard<std::mutex> lock(lockObject);
        // Checked again under the lock, because another caller may have registered an instance
        // between the first check and taking the lock. An object already in the scene is preferred
        // to a new one, so there is no second Bridge.
        if (!instance) {
            Bridge* found = engine::Scene::Current().FindObjectOfType<Bridge>(true);
            if (!found) found = engine::Scene::Current().CreateObject("Bridge")->AddComponent<Bridge>();
            instance = found;
            if (found->gameObject()) found->gameObject()->DontDestroyOnLoad();
        }
    }
    return instance.Get();
}

// The first instance to register stays. A later one destroys its whole game object and leaves
// `instance` alone, which is how OnDestroy can tell a duplicate from the registered one.
void Bridge::Awake() {
    if (instance && instance.Get() != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    instance = this;
    gameObject()->DontDestroyOnLoad();
}

// Only the registered instance's end ends the class; a duplicate removing itself does not.
void Bridge::OnDestroy() {
    if (instance.Get() == this) applicationIsQuitting = true;
}

void Bridge::ResetForTests() {
    instance.Reset();
    applicationIsQuitting = false;
}

void Bridge::ShowRewardedAd(Callback completion) {
    engine::Log::Debug("Show Rewarded Ad");
    // Without a manager the completion is discarded and never runs, so callers cannot rely on it
    // to learn that no ad was shown.
    if (auto* ads = TORVALE::AdsManager::Instance()) ads->ShowRewardedAd(std::move(completion));
}

bool Bridge::IsRewardedAdReady() {
    auto* ads = TORVALE::AdsManager::Instance();
    return ads && ads->IsRewardedAdReady();
}

void Bridge::ShowCrossAds(engine::RectTransform* container, float scale, float delayShow) {
    if (!container) return;
    container->SetLocalScale({scale, scale, scale});
    // The placeholder marks the area in the layout; it must not be drawn from now on.
    if (auto* placeholder = container->gameObject()->GetComponent<engine::Image>()) {
        placeholder->SetEnabled(false);
        // Only the Image component is destroyed; the container's object must survive, because the
        // panel is about to become its child.
        engine::GameObject::Destroy(placeholder);
    }
    if (auto* cross = TORVALE::CrossAdsManager::Instance()) cross->ShowCrossAds(container, delayShow);
}

void Bridge::HideCrossAds(engine::RectTransform*) {
    if (auto* cross = TORVALE::CrossAdsManager::Instance()) cross->HideCrossAds();
}

void Bridge::SendEventToFirebase(const std::string& eventName) {
    if (auto* services = TORVALE::ServicesManager::Instance()) services->LogEventFirebase(eventName);
}

void Bridge::SendEventToFirebase(const std::string& eventName, const std::vector<engine::AnalyticsParam>& params) {
    if (auto* services = TORVALE::ServicesManager::Instance()) services->LogEventFirebase(eventName, params);
}

void Bridge::SendEventToAdjust(const std::string& eventToken) {
    if (auto* services = TORVALE::ServicesManager::Instance()) services->LogEventAdjust(eventToken);
}

std::string Bridge::TwoDigitLevel(int level) {
    std::string t = std::to_string(level);
    // Pads but never cuts: 7 gives "07", 12 gives "12" and 100 gives "100".
    return level < 10 ? "0" + t : t;
}

void Bridge::SendEventLoadLevel(int level) {
    const std::string t = TwoDigitLevel(level);
    engine::Log::Debug("Load Level " + t);
    SendEventToFirebase("LevelLoaded_" + t);
}

void Bridge::SendEventShowHint(int level) {
    const std::string t = TwoDigitLevel(level);
    engine::Log::Debug("Hint Level " + t);
    SendEventToFirebase("Hint_" + t);
}

std::string Bridge::StorePageUrl() {
    const std::string prefix = LoadPageSettings().storePagePrefix;
    const std::string id = engine::Device::ApplicationIdentifier();
    // Both parts are required; with either one missing the result is empty, and OpenRate logs a
    // warning and opens nothing.
    return prefix.empty() || id.empty() ? std::string() : prefix + "?id=" + id;
}

void Bridge::OpenRate() { Open(StorePageUrl(), "store"); }

void Bridge::TermsOfService() { Open(LoadPageSettings().termsOfServiceUrl, "terms of service"); }

void Bridge::PrivacyPolicy() {
    const PageSettings s = LoadPageSettings();
    const std::string page = engine::Device::PageAddress();
    if (!page.empty() && !s.privacyPolicyPage.empty()) {
        // Keeps the page address up to and including its last slash and appends the file name:
        // "site/game/index.html" with "privacy.html" gives "site/game/privacy.html". Without a
        // slash, rfind returns npos, npos + 1 wraps to 0, and the file name is used alone.
        Open(page.substr(0, page.rfind('/') + 1) + s.privacyPolicyPage, "privacy policy");
        return;
    }
    Open(s.privacyPolicyUrl, "privacy policy");
}

LR_REGISTER_COMPONENT(Bridge, Behaviour, [](engine::OpBinder<Bridge>& o) {
    o("OpenRate", &Bridge::OpenRate);
    o("TermsOfService", &Bridge::TermsOfService);
    o("PrivacyPolicy", &Bridge::PrivacyPolicy);
});
