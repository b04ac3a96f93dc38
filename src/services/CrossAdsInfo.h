// One promoted game: its id (which names the cached video), the video's address, the address of
// its store page and its name. Stored as JSON with the members in this order.
#pragma once
#include <optional>
#include <string>

namespace TORVALE {

struct CrossAdsInfo {
    int id = 0;
    std::string videoUrl;
    std::string gameUrl;
    std::string gameName;

    CrossAdsInfo() = default;
    CrossAdsInfo(int id_, std::string videoUrl_, std::string gameUrl_, std::string gameName_)
        : id(id_), videoUrl(std::move(videoUrl_)), gameUrl(std::move(gameUrl_)), gameName(std::move(gameName_)) {}

    // {"id":3,"videoUrl":"...","gameUrl":"...","gameName":"..."}
    std::string ToJson() const;
    // None when the text is not such an object (missing members read as empty).
    static std::optional<CrossAdsInfo> FromJson(const std::string& text);
    bool operator==(const CrossAdsInfo&) const = default;
};

}  // namespace TORVALE
