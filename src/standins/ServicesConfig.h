// Configuration of the SDK stand-ins: the settings assets under resources/ (AdsSettings/*.json,
// Settings/Services.json) with the host's --services overrides laid over them.
#pragma once
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "standins/SimulatedAdNetwork.h"

namespace engine {

struct ServicesConfig {
    std::string servicesPlatform = "available";  // "available" | "unavailable"
    std::string remoteConfigUrl;                 // empty: fetches fail
    std::string collectorUrl;                    // empty: events go to events.jsonl only
    int remoteConfigMaxFetches = 5;              // fetches allowed per throttle window...
    double remoteConfigWindowSeconds = 3600;     // ...of this many seconds of game time
    std::string messagingToken = "lr-sim-push-token-0001";
    int collectorBatchSize = 50;

    // Behaviour of each simulated network, by key ("max", "ironSource", "admob", "videoAds").
    std::map<std::string, AdNetworkBehaviour> networks;
    // Each network's whole settings asset (identifiers such as "androidRewardedAdUnitID"), by key.
    std::map<std::string, nlohmann::json> adSettings;

    static const std::vector<std::string>& NetworkKeys();
    // Resource path of a network's settings asset, e.g. "AdsSettings/MAXSettings".
    static std::string AssetPath(const std::string& networkKey);

    // Reads the settings assets under `resourcesRoot`. A missing asset keeps the built-in values.
    bool LoadAssets(const std::string& resourcesRoot, std::string* error);

    // Lays a --services file over the current values; every member is optional:
    // { "servicesPlatform": "available"|"unavailable", "remoteConfigUrl": "...", "collectorUrl": "...",
    //   "networks": { "max": {"fill": true, "revenue": 0.02, "loadSeconds": 1.0, "failLoads": 0,
    //                         "showFails": false, "videoSeconds": 5.0, "notifyThread": "worker", ...}, ... } }
    // On error nothing is changed and `error` names the file and the member.
    bool LoadOverrides(const std::string& path, std::string* error);
    bool ApplyOverrides(const nlohmann::json& overrides, std::string* error);
};

}  // namespace engine
