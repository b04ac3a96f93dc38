/*
 * Builds the service settings in layers: the network assets, then Services.json, then an overrides
 * file, where a member left out keeps the value of the layer below. Reading is strict, so an
 * unknown member or a wrong type fails the load. Both LoadAssets and ApplyOverrides work on a copy
 * and assign it only at the end, which leaves the object unchanged on failure. Error texts grow
 * from the inside out: the reader names the member, and the loaders put the file path in front.
 */
#include "standins/ServicesConfig.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/JsonDepth.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Also serves as the list of valid network names for overrides. Its keys must match NetworkKeys,
// because LoadAssets builds a path for each of those from this map.
const std::map<std::string, std::string>& AssetNames() {
    static const std::map<std::string, std::string> names = {
        {"max", "MAXSettings"},
        {"ironSource", "IronSourceSettings"},
        {"admob", "AdmobSettings"},
        {"videoAds", "VideoAdsSettings"},
    };
    return names;
}

// Reads one member into `out` when present; false with a message naming `where` otherwise.
struct Reader {
    // A reference, so a Reader must not outlive the JSON value it reads.
    const json& object;
    std::string where;
    std::string* error;

    // Returns false so that callers can report and leave in one statement. With `where` as
    // "networks.max." and member "fill", the text begins "networks.max.fill". A null `error` drops
    // the text but still fails.
    bool Fail(const std::string& member, const std::string& what) const {
        if (error) *error = where + member + " " + what;
        return false;
    }
    bool Bool(const char* member, bool& out) const {
        auto it = object.find(member);
        if (it == object.end()) return true;
        if (!it->is_boolean()) return Fail(member, "must be true or false");
        out = it->get<bool>();
        return true;
    }
    // Whole numbers are accepted as well as fractions, and zero passes. `out` is written only
    // after the checks, so a refused value leaves it as it was.
    bool Number(const char* member, double& out, bool allowNegative = false) const {
        auto it = object.find(member);
        if (it == object.end()) return true;
        if (!it->is_number()) return Fail(member, "must be a number");
        double v = it->get<double>();
        if (!allowNegative && v < 0) return Fail(member, "must not be negative");
        out = v;
        return true;
    }
    bool Int(const char* member, int& out) const {
        auto it = object.find(member);
        if (it == object.end()) return true;
        // 2.0 is refused because JSON holds it as a floating-point number. The range, 0 to
        // 1000000, is tested as long long before the value is narrowed to int.
        if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000000)
            return Fail(member, "must be a whole number from 0");
        out = it->get<int>();
        return true;
    }
    bool String(const char* member, std::string& out) const {
        auto it = object.find(member);
        if (it == object.end()) return true;
        if (!it->is_string()) return Fail(member, "must be a string");
        out = it->get<std::string>();
        return true;
    }
    // Catches misspelt names that the typed readers would take for absent: "fil" is reported here
    // instead of leaving "fill" silently at its old value.
    bool OnlyMembers(std::initializer_list<const char*> known) const {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool ok = false;
            for (const char* k : known) ok = ok || it.key() == k;
            if (!ok) return Fail(it.key(), "is not a known member");
        }
        return true;
    }
};

// Writes straight into `b`, so a failure can leave it partly changed. Callers therefore pass an
// entry of a copy that they discard on failure.
bool ReadBehaviour(const json& j, const std::string& where, AdNetworkBehaviour& b, std::string* error) {
    if (!j.is_object()) {
        if (error) *error = where + " must be an object";
        return false;
    }
    Reader r{j, where + ".", error};
    if (!r.OnlyMembers({"displayName", "adSource", "fill", "revenue", "currency", "loadSeconds", "failLoads",
                        "showFails", "videoSeconds", "startSeconds", "startFails", "notifyThread"}))
        return false;
    // Three cases: absent keeps the current revenue, null removes it, and a number that is not
    // negative replaces it.
    if (auto it = j.find("revenue"); it != j.end()) {
        if (it->is_null()) {
            b.revenue.reset();
        } else {
            double v = 0;
            if (!r.Number("revenue", v)) return false;
            b.revenue = v;
        }
    }
    // Starts from the current setting, so an absent "notifyThread" converts back to the same value
    // below.
    std::string thread = b.notifyThread == NotifyThread::Main ? "main" : "worker";
    // The chain stops at the first bad member, so `error` describes that one and is not
    // overwritten by a later one.
    bool ok = r.String("displayName", b.displayName) && r.String("adSource", b.adSource) && r.Bool("fill", b.fill) &&
              r.String("currency", b.currency) && r.Number("loadSeconds", b.loadSeconds) &&
              r.Int("failLoads", b.failLoads) && r.Bool("showFails", b.showFails) &&
              r.Number("videoSeconds", b.videoSeconds) && r.Number("startSeconds", b.startSeconds) &&
              r.Bool("startFails", b.startFails) && r.String("notifyThread", thread);
    if (!ok) return false;
    if (thread != "main" && thread != "worker") return r.Fail("notifyThread", "must be \"main\" or \"worker\"");
    b.notifyThread = thread == "main" ? NotifyThread::Main : NotifyThread::Worker;
    return true;
}

bool ReadJsonFile(const std::string& path, json& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();  // the browser build's C++ library has no view()
    // Tested before parsing, so that text nested too deeply never reaches the parser.
    if (!JsonDepthWithin(text)) {
        if (error) *error = path + ": nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    try {
        // The throwing form is used because the exception's text goes into the error message.
        out = json::parse(text);
    } catch (const json::exception& e) {  // parse errors and numbers out of range (1e400)
        if (error) *error = path + ": not valid JSON: " + e.what();
        return false;
    }
    return true;
}

}  // namespace

const std::vector<std::string>& ServicesConfig::NetworkKeys() {
    static const std::vector<std::string> keys = {"max", "ironSource", "admob", "videoAds"};
    return keys;
}

// Gives a path without extension, "AdsSettings/MAXSettings" for "max", and an empty string for an
// unknown key.
std::string ServicesConfig::AssetPath(const std::string& networkKey) {
    auto it = AssetNames().find(networkKey);
    return it == AssetNames().end() ? std::string() : "AdsSettings/" + it->second;
}

bool ServicesConfig::LoadAssets(const std::string& resourcesRoot, std::string* error) {
    namespace fs = std::filesystem;
    ServicesConfig next = *this;
    for (const std::string& key : NetworkKeys()) {
        const std::string path = (fs::path(resourcesRoot) / (AssetPath(key) + ".json")).string();
        // Indexing creates a default entry before the file is looked for, so after a successful
        // load each network has one even without an asset.
        AdNetworkBehaviour& b = next.networks[key];
        if (!fs::exists(path)) continue;
        json asset;
        if (!ReadJsonFile(path, asset, error)) return false;
        if (!asset.is_object()) {
            if (error) *error = path + ": must be a JSON object";
            return false;
        }
        // Only this member is validated and read as behaviour; the asset as a whole is stored
        // unchecked in adSettings.
        if (auto sim = asset.find("simulation"); sim != asset.end()) {
            if (!ReadBehaviour(*sim, path + ": simulation", b, error)) return false;
        }
        next.adSettings[key] = asset;
    }
    // This file has the same format as an overrides file and goes through the same code. It is
    // optional, like the network assets.
    const std::string servicesPath = (fs::path(resourcesRoot) / "Settings" / "Services.json").string();
    if (fs::exists(servicesPath)) {
        json settings;
        if (!ReadJsonFile(servicesPath, settings, error)) return false;
        // Collected apart from `error` so the file path can be put in front of it.
        std::string why;
        if (!next.ApplyOverrides(settings, &why)) {
            if (error) *error = servicesPath + ": " + why;
            return false;
        }
    }
    *this = std::move(next);
    return true;
}

// Applies on top of whatever is already set, so it has to follow LoadAssets for its values to win.
bool ServicesConfig::LoadOverrides(const std::string& path, std::string* error) {
    json overrides;
    if (!ReadJsonFile(path, overrides, error)) return false;
    std::string why;
    if (!ApplyOverrides(overrides, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    return true;
}

bool ServicesConfig::ApplyOverrides(const json& j, std::string* error) {
    if (!j.is_object()) {
        if (error) *error = "must be a JSON object";
        return false;
    }
    // Parts read before a fault is found stay in this copy and are lost with it, so overrides take
    // effect completely or not at all.
    ServicesConfig next = *this;
    Reader r{j, "", error};
    if (!r.OnlyMembers({"servicesPlatform", "remoteConfigUrl", "collectorUrl", "networks", "remoteConfigThrottle",
                        "messagingToken", "collectorBatchSize"}))
        return false;
    if (!r.String("servicesPlatform", next.servicesPlatform) || !r.String("remoteConfigUrl", next.remoteConfigUrl) ||
        !r.String("collectorUrl", next.collectorUrl) || !r.String("messagingToken", next.messagingToken) ||
        !r.Int("collectorBatchSize", next.collectorBatchSize))
        return false;
    if (next.servicesPlatform != "available" && next.servicesPlatform != "unavailable")
        return r.Fail("servicesPlatform", "must be \"available\" or \"unavailable\"");
    // Needs its own test because Int lets 0 through.
    if (next.collectorBatchSize < 1) return r.Fail("collectorBatchSize", "must be at least 1");
    if (auto t = j.find("remoteConfigThrottle"); t != j.end()) {
        if (!t->is_object()) return r.Fail("remoteConfigThrottle", "must be an object");
        Reader tr{*t, "remoteConfigThrottle.", error};
        // A limit of 0 is accepted here; RemoteConfig then refuses every fetch as throttled.
        if (!tr.OnlyMembers({"maxFetches", "windowSeconds"}) || !tr.Int("maxFetches", next.remoteConfigMaxFetches) ||
            !tr.Number("windowSeconds", next.remoteConfigWindowSeconds))
            return false;
    }
    if (auto n = j.find("networks"); n != j.end()) {
        if (!n->is_object()) return r.Fail("networks", "must be an object");
        for (auto it = n->begin(); it != n->end(); ++it) {
            // Tested before the indexing below, which would otherwise add an entry for the unknown
            // name.
            if (!AssetNames().count(it.key()))
                return r.Fail("networks." + it.key(), "is not a network (max, ironSource, admob, videoAds)");
            // Merges into the existing entry: {"networks":{"max":{"fill":false}}} changes that one
            // member of "max" and leaves its others and the other networks alone.
            if (!ReadBehaviour(it.value(), "networks." + it.key(), next.networks[it.key()], error)) return false;
        }
    }
    *this = std::move(next);
    return true;
}

}  // namespace engine
