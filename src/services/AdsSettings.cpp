#include "services/AdsSettings.h"

#include <nlohmann/json.hpp>

#include "platform/device/Log.h"
#include "platform/core/Assets.h"

namespace TORVALE {

namespace {

// The asset's JSON object, or an empty object with an error line.
nlohmann::json Read(const char* resourcePath) {
    std::string why;
    auto asset = engine::Assets::Load<engine::JsonAsset>(resourcePath, &why);
    if (!asset || !asset->value.is_object()) {
        engine::Log::Error("Ads settings '{}' cannot be read: {}", resourcePath, asset ? "not a JSON object" : why);
        return nlohmann::json::object();
    }
    return asset->value;
}

std::string Str(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

MAXSettings MAXSettings::LoadInstance() {
    nlohmann::json j = Read(kResourcePath);
    MAXSettings s;
    s.androidRewardedAdUnitID = Str(j, "androidRewardedAdUnitID");
    s.iOSRewardedAdUnitID = Str(j, "iOSRewardedAdUnitID");
    s.version = Str(j, "version");
    return s;
}

IronSourceSettings IronSourceSettings::LoadInstance() {
    nlohmann::json j = Read(kResourcePath);
    IronSourceSettings s;
    s.androidAppKey = Str(j, "androidAppKey");
    s.iOSAppKey = Str(j, "iOSAppKey");
    return s;
}

AdmobSettings AdmobSettings::LoadInstance() {
    nlohmann::json j = Read(kResourcePath);
    AdmobSettings s;
    s.androidRewardedAdUnitID = Str(j, "androidRewardedAdUnitID");
    s.iOSRewardedAdUnitID = Str(j, "iOSRewardedAdUnitID");
    s.testDeviceId = Str(j, "testDeviceId");
    return s;
}

VideoAdsSettings VideoAdsSettings::LoadInstance() {
    nlohmann::json j = Read(kResourcePath);
    VideoAdsSettings s;
    s.androidGameID = Str(j, "androidGameID");
    s.iOSGameID = Str(j, "iOSGameID");
    s.androidRewardedAdUnitID = Str(j, "androidRewardedAdUnitID");
    s.iOSRewardedAdUnitID = Str(j, "iOSRewardedAdUnitID");
    return s;
}

}  // namespace TORVALE
