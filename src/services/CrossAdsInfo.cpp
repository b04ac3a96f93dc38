/*
 * Converts one promoted game to JSON text and back, reporting unusable text as an empty optional,
 * not an exception.
 */
#include "services/CrossAdsInfo.h"

#include <nlohmann/json.hpp>

#include "platform/core/JsonDepth.h"

namespace TORVALE {

std::string CrossAdsInfo::ToJson() const {
    // The ordered type keeps insertion order; plain nlohmann::json would sort the keys.
    nlohmann::ordered_json j;
    j["id"] = id;
    j["videoUrl"] = videoUrl;
    j["gameUrl"] = gameUrl;
    j["gameName"] = gameName;
    return j.dump();
}

std::optional<CrossAdsInfo> CrossAdsInfo::FromJson(const std::string& text) {
    if (!engine::JsonDepthWithin(text)) return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value, tested on the next line.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    try {
        CrossAdsInfo info;
        info.id = j.value("id", 0);
        info.videoUrl = j.value("videoUrl", "");
        info.gameUrl = j.value("gameUrl", "");
        info.gameName = j.value("gameName", "");
        return info;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // a member of the wrong type
    }
}

}  // namespace TORVALE
