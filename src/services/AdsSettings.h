// Settings assets of the four ad networks: identifiers per platform, read from
// resources/AdsSettings/<Class>.json. The Android values are the ones the adapters use. (The
// "simulation" member of each file belongs to the SDK stand-in and is not read here.)
#pragma once
#include <string>

namespace TORVALE {

struct MAXSettings {
    static constexpr const char* kResourcePath = "AdsSettings/MAXSettings";
    std::string androidRewardedAdUnitID;
    std::string iOSRewardedAdUnitID;
    std::string version;  // the SDK's version text
    // A missing or unreadable asset gives empty identifiers (the network stays idle) and an error line.
    static MAXSettings LoadInstance();
};

struct IronSourceSettings {
    static constexpr const char* kResourcePath = "AdsSettings/IronSourceSettings";
    std::string androidAppKey;  // empty: network not used
    std::string iOSAppKey;
    static IronSourceSettings LoadInstance();
};

struct AdmobSettings {
    static constexpr const char* kResourcePath = "AdsSettings/AdmobSettings";
    std::string androidRewardedAdUnitID;
    std::string iOSRewardedAdUnitID;
    std::string testDeviceId;
    static AdmobSettings LoadInstance();
};

struct VideoAdsSettings {
    static constexpr const char* kResourcePath = "AdsSettings/VideoAdsSettings";
    std::string androidGameID;  // empty: network not used
    std::string iOSGameID;
    std::string androidRewardedAdUnitID;  // rewarded placement id
    std::string iOSRewardedAdUnitID;
    static VideoAdsSettings LoadInstance();
};

}  // namespace TORVALE
