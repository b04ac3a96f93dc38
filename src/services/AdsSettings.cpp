/*
 * Builds the four networks' settings structs from JSON assets. Each LoadInstance passes its own
 * kResourcePath to Read and then picks its members with Str, so a settings file that fails to load
 * still yields a struct, just one without identifiers. Nothing is cached here: every call goes
 * through engine::Assets again.
 */
#include "services/AdsSettings.h"

#include <nlohmann/json.hpp>

#include "platform/device/Log.h"
#include "platform/core/Assets.h"

namespace TORVALE {

namespace {

// The file name travels with the JSON so that Str can hand it to JsonString along with the key.
struct Asset {
    nlohmann::json value;
    std::string file;
};

// The asset's JSON object, or an empty object with an error line.
Asset Read(const char* resourcePath) {
    std::string why;
    auto asset = engine::Assets::Load<engine::JsonAsset>(resourcePath, &why);
    if (!asset || !asset->value.is_object()) {
        // When the asset loaded but is, say, an array, the fixed text is logged in place of `why`.
        engine::Log::Error("Ads settings '{}' cannot be read: {}", resourcePath, asset ? "not a JSON object" : why);
        // The empty object lets callers look up members as usual; the resource path takes the file
        // name's place.
        return {nlohmann::json::object(), resourcePath};
    }
    return {asset->value, asset->file};
}

std::string Str(const Asset& a, const char* key) { return engine::JsonString(a.value, key, a.file); }

}  // namespace

MAXSettings MAXSettings::LoadInstance() {
    Asset j = Read(kResourcePath);
    MAXSettings s;
    s.androidRewardedAdUnitID = Str(j, "androidRewardedAdUnitID");
    s.iOSRewardedAdUnitID = Str(j, "iOSRewardedAdUnitID");
    s.version = Str(j, "version");
    return s;
}

IronSourceSettings IronSourceSettings::LoadInstance() {
    Asset j = Read(kResourcePath);
    IronSourceSettings s;
    s.androidAppKey = Str(j, "androidAppKey");
    s.iOSAppKey = Str(j, "iOSAppKey");
    return s;
}

AdmobSettings AdmobSettings::LoadInstance() {
    Asset j = Read(kResourcePath);
    AdmobSettings s;
    s.androidRewardedAdUnitID = Str(j, "androidRewardedAdUnitID");
    s.iOSRewardedAdUnitID = Str(j, "iOSRewardedAdUnitID");
    s.testDeviceId = Str(j, "testDeviceId");
    return s;
}

VideoAdsSettings VideoAdsSettings::LoadInstance() {
    Asset j = Read(kResourcePath);
    VideoAdsSettings s;
    s.androidGameID = Str(j, "androidGameID");
    s.iOSGameID = Str(j, "iOSGameID");
    s.androidRewardedAdUnitID = Str(j, "androidRewardedAdUnitID");
    s.iOSRewardedAdUnitID = Str(j, "iOSRewardedAdUnitID");
    return s;
}

}  // namespace TORVALE
