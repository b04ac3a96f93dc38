/*
 * Turns resource paths into typed assets read from JSON files. A loader, looked up by C++ type,
 * resolves the path against an ordered list of root directories, reads the file through a depth
 * check and the parser, and returns the object, or null with an error text. Loaded assets sit in a
 * cache of shared pointers, whose reference counts decide what can be unloaded. Roots, cache and
 * loaders are process-wide and used here without a lock, so a change to one must not overlap
 * another use.
 */
#include "platform/core/Assets.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Fields.h"
#include "platform/core/JsonDepth.h"
#include "platform/device/Log.h"
#include "platform/core/Registry.h"

namespace engine {

namespace fs = std::filesystem;

// Built on the first call, so static initialisers in other files can add roots whatever order they
// run in.
static std::vector<std::string>& RootList() {
    static std::vector<std::string> roots;
    return roots;
}

void Assets::AddRoot(std::string dir) {
    for (auto& r : RootList())
        if (r == dir) return;
    RootList().push_back(std::move(dir));
}
// Replaces the list as given, without AddRoot's duplicate check; the cache is untouched, so assets
// loaded from earlier roots stay.
void Assets::SetRoots(std::vector<std::string> dirs) { RootList() = std::move(dirs); }
const std::vector<std::string>& Assets::Roots() { return RootList(); }

std::string Assets::Resolve(std::string_view resourcePath, const std::vector<std::string>& extensions) {
    // Resource paths never leave the resource roots.
    std::string rp(resourcePath);
    // The test is on the text alone, so a harmless name such as "a..b" is refused as well.
    if (rp.empty() || rp.find("..") != std::string::npos || rp.front() == '/') return {};
    // Root order outranks extension order: with {".json", ".asset.json"}, x.asset.json in the
    // first root wins over x.json in the second.
    for (auto& root : RootList()) {
        for (auto& ext : extensions) {
            fs::path p = fs::path(root) / (rp + ext);
            // With an error code, a path that cannot be examined counts as absent instead of
            // throwing.
            std::error_code ec;
            if (fs::is_regular_file(p, ec)) return p.string();
        }
    }
    return {};
}

std::map<Assets::Key, std::shared_ptr<void>>& Assets::Cache() {
    static std::map<Key, std::shared_ptr<void>> cache;
    return cache;
}
std::map<std::type_index, Assets::Loader>& Assets::Loaders() {
    static std::map<std::type_index, Loader> loaders;
    return loaders;
}

// Walks the whole cache comparing addresses, so its cost grows with the number of cached assets;
// empty when the address is not there.
std::string Assets::PathOf(const void* asset) {
    if (!asset) return {};
    for (auto& [k, v] : Cache())
        if (v.get() == asset) return k.second;
    return {};
}

void Assets::UnloadUnusedAssets() {
    // Templates and data assets can hold other assets: repeat until nothing more goes.
    bool removed = true;
    while (removed) {
        removed = false;
        auto& cache = Cache();
        for (auto it = cache.begin(); it != cache.end();) {
            // A count of 1 means the cache is the sole owner. If A holds B and B sorts first, pass
            // one skips B (count 2) and erases A, pass two erases B, and pass three finds nothing
            // and ends the loop. Assets that hold each other never drop to 1 and stay.
            if (it->second.use_count() == 1) {
                it = cache.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
    }
}

static bool ReadJsonFile(const std::string& file, nlohmann::json& out, std::string* error) {
    std::ifstream in(file);
    if (!in) {
        if (error) *error = "cannot open " + file;
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // str(), not view(): the browser build's C++ library has no stringstream::view.
    const std::string text = buffer.str();
    // Checked on the raw text, so a document nested too deeply is refused before a tree is built
    // from it.
    if (!JsonDepthWithin(text)) {
        if (error) *error = file + ": nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    // The parser throws on malformed text; caught here, it becomes an ordinary failure that names
    // the file, and `out` keeps its old value.
    try {
        out = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        if (error) *error = file + ": " + e.what();
        return false;
    }
    return true;
}

std::string JsonString(const nlohmann::json& object, const char* member, const std::string& file, const std::string& def) {
    if (!object.is_object()) return def;
    auto it = object.find(member);
    if (it == object.end()) return def;
    // An absent member is silent, but one of another type, null included, is logged before the
    // default is used.
    if (!it->is_string()) {
        Log::Error("{}: {}: expected a string", file, member);
        return def;
    }
    return it->get<std::string>();
}

int JsonInt(const nlohmann::json& object, const char* member, const std::string& file, int def, int min, int max) {
    if (!object.is_object()) return def;
    auto it = object.find(member);
    if (it == object.end()) return def;
    // A number written as 3.0 is stored as floating point, so it is refused even though its value
    // is whole.
    const bool fits = it->is_number_integer() &&
                      (it->is_number_unsigned() ? it->get<uint64_t>() <= static_cast<uint64_t>(max)
                                                : it->get<int64_t>() >= min && it->get<int64_t>() <= max);
    if (!fits) {
        Log::Error("{}: {}: expected a whole number from {} to {}", file, member, min, max);
        return def;
    }
    return it->get<int>();
}

static detail::StaticRegistration g_coreLoaders([] { Assets::RegisterCoreLoaders(); });

void Assets::RegisterCoreLoaders() {
    // Loaders write through `err` unchecked, so the caller must pass a valid string.
    RegisterLoader<TemplateAsset>([](const std::string& rp, std::string* err) -> std::shared_ptr<void> {
        std::string file = Resolve(rp, {".json"});
        if (file.empty()) {
            *err = "no template at resource path '" + rp + "'";
            return nullptr;
        }
        auto t = std::make_shared<TemplateAsset>();
        t->resourcePath = rp;
        t->file = file;
        if (!ReadJsonFile(file, t->root, err)) return nullptr;
        return t;
    });
    RegisterLoader<JsonAsset>([](const std::string& rp, std::string* err) -> std::shared_ptr<void> {
        std::string file = Resolve(rp, {".json"});
        if (file.empty()) {
            *err = "no JSON file at resource path '" + rp + "'";
            return nullptr;
        }
        auto t = std::make_shared<JsonAsset>();
        t->resourcePath = rp;
        t->file = file;
        if (!ReadJsonFile(file, t->value, err)) return nullptr;
        return t;
    });
    RegisterLoader<DataAsset>([](const std::string& rp, std::string* err) -> std::shared_ptr<void> {
        std::string file = Resolve(rp, {".json", ".asset.json"});
        if (file.empty()) {
            *err = "no data asset at resource path '" + rp + "'";
            return nullptr;
        }
        nlohmann::json j;
        if (!ReadJsonFile(file, j, err)) return nullptr;
        if (!j.is_object()) {
            *err = file + ": expected an object {\"type\": ..., \"fields\": {...}}";
            return nullptr;
        }
        auto typeIt = j.find("type");
        if (typeIt == j.end() || !typeIt->is_string()) {
            *err = file + ": type: expected a data asset type name";
            return nullptr;
        }
        const std::string type = typeIt->get<std::string>();
        std::unique_ptr<DataAsset> a = DataAssetRegistry::Create(type);
        if (!a) {
            *err = file + ": unknown data asset type '" + type + "'";
            return nullptr;
        }
        a->resourcePath = rp;
        FieldContext ctx{file, "", nullptr};
        auto fieldsIt = j.find("fields");
        // A missing "fields" is allowed and read as an empty object; one of another type fails the
        // load.
        if (fieldsIt != j.end() && !fieldsIt->is_object()) {
            *err = file + ": fields: expected an object";
            return nullptr;
        }
        const nlohmann::json fields = fieldsIt != j.end() ? *fieldsIt : nlohmann::json::object();
        FieldLoader loader(fields, ctx, a->TypeName());  // keeps a reference: fields must outlive it
        a->VisitFields(loader);
        loader.ReportUnknown();
        // Field errors are only logged: the asset is still returned, unlike the failures above,
        // which give null.
        for (auto& e : loader.Errors()) Log::Error(e);
        // Converted by way of DataAsset, so the address kept is that of the DataAsset base, which
        // is what an address lookup must be given.
        return std::shared_ptr<DataAsset>(std::move(a));
    });
}

}  // namespace engine
