// Revenue and load time of the video each mediation network last loaded, by network key ("max",
// "ironSource"). Entries enumerate in the order their keys were first inserted; a later load
// replaces the value in place. Entries are never removed. Main thread only.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace TORVALE {

struct RewardedAdEntry {
    double revenue = 0;     // as the network reported it for the loaded video
    float loadedAt = 0;     // seconds of game time when the load finished
};

class RewardedAdCollection {
public:
    using Item = std::pair<std::string, RewardedAdEntry>;

    void Set(const std::string& key, double revenue, float loadedAt) {
        for (auto& item : items_)
            if (item.first == key) {
                item.second = {revenue, loadedAt};
                return;
            }
        items_.push_back({key, {revenue, loadedAt}});
    }
    const RewardedAdEntry* Find(const std::string& key) const {
        for (auto& item : items_)
            if (item.first == key) return &item.second;
        return nullptr;
    }
    bool ContainsKey(const std::string& key) const { return Find(key) != nullptr; }
    bool Empty() const { return items_.empty(); }
    std::size_t Count() const { return items_.size(); }
    std::vector<Item>::const_iterator begin() const { return items_.begin(); }
    std::vector<Item>::const_iterator end() const { return items_.end(); }
    void Clear() { items_.clear(); }

private:
    std::vector<Item> items_;
};

}  // namespace TORVALE
