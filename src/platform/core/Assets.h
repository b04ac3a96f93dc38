// Resources by resource path ("Levels/Level_1", "Audio/Level1/01_kick"): found under the resource
// roots (the source tree's resources/, then the build tree's generated/), loaded once, cached and
// reference counted. UnloadUnusedAssets frees what only the cache still holds.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

class FieldVisitor;

// A picture: an SVG (or PNG) file drawn at the size it is shown. Native size is in pixels at the
// reference resolution (1080 x 1920); pixelsPerUnit converts it to world units.
struct Sprite {
    std::string resourcePath;
    std::string file;
    float width = 0, height = 0;  // native size in reference pixels
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
};

// A data asset made with the game's content (settings, shop items): a JSON file
// {"type": "ShopData", "fields": {...}} whose fields are declared once like a component's.
class DataAsset : public Object {
public:
    virtual const char* TypeName() const = 0;
    virtual void VisitFields(FieldVisitor&) {}
    std::string resourcePath;
};

#define LR_DATA_ASSET(T)                                         \
public:                                                          \
    static constexpr const char* kTypeName = #T;                 \
    const char* TypeName() const override { return kTypeName; }  \
                                                                 \
private:

// A template file: a tree of objects with their components and fields.
struct TemplateAsset {
    std::string resourcePath;
    std::string file;
    nlohmann::json root;
};

// Any JSON text file (settings assets read directly).
struct JsonAsset {
    std::string resourcePath;
    std::string file;
    nlohmann::json value;
};

// Members of a JSON file read directly by code: an absent member gives `def`; a member of the
// wrong type (or a number outside min..max) gives `def` too, with an error line naming the file
// and the member. `object` need not be an object.
std::string JsonString(const nlohmann::json& object, const char* member, const std::string& file,
                       const std::string& def = {});
int JsonInt(const nlohmann::json& object, const char* member, const std::string& file, int def, int min, int max);

class Assets {
public:
    // Loader: resolves and loads one asset type from a file; `error` explains a failure.
    using Loader = std::function<std::shared_ptr<void>(const std::string& resourcePath, std::string* error)>;

    static void AddRoot(std::string dir);  // searched in the order added
    static void SetRoots(std::vector<std::string> dirs);  // replaces every root
    static const std::vector<std::string>& Roots();
    // First existing file for a resource path with one of the extensions (".json", ".svg" ...).
    static std::string Resolve(std::string_view resourcePath, const std::vector<std::string>& extensions);

    template <class T> static void RegisterLoader(Loader l) { Loaders()[std::type_index(typeid(T))] = std::move(l); }

    template <class T> static std::shared_ptr<T> Load(const std::string& resourcePath, std::string* error = nullptr) {
        auto key = std::make_pair(std::type_index(typeid(T)), resourcePath);
        auto& cache = Cache();
        if (auto it = cache.find(key); it != cache.end()) return std::static_pointer_cast<T>(it->second);
        auto lit = Loaders().find(std::type_index(typeid(T)));
        std::string err;
        std::shared_ptr<void> p;
        if (lit == Loaders().end()) err = "no loader for this asset type";
        else {
            // A loader that throws on a damaged file fails the load; it never ends the game.
            try {
                p = lit->second(resourcePath, &err);
            } catch (const std::exception& e) {
                p = nullptr;
                err = resourcePath + ": " + e.what();
            }
        }
        if (!p) {
            if (error) *error = err.empty() ? "not found" : err;
            return nullptr;
        }
        cache[key] = p;
        return std::static_pointer_cast<T>(p);
    }
    // Data assets load through the DataAsset loader and are checked for their type.
    template <class T> static std::shared_ptr<T> LoadData(const std::string& resourcePath, std::string* error = nullptr) {
        auto d = Load<DataAsset>(resourcePath, error);
        auto t = std::dynamic_pointer_cast<T>(d);
        if (d && !t && error) *error = "'" + resourcePath + "' is a " + d->TypeName() + ", not a " + T::kTypeName;
        return t;
    }
    // The resource path a loaded asset was loaded from ("" when not from the cache).
    static std::string PathOf(const void* asset);

    static void UnloadUnusedAssets();
    static size_t CachedCount() { return Cache().size(); }
    static void ClearCache() { Cache().clear(); }
    static void RegisterCoreLoaders();

private:
    using Key = std::pair<std::type_index, std::string>;
    static std::map<Key, std::shared_ptr<void>>& Cache();
    static std::map<std::type_index, Loader>& Loaders();
};

// A field that names an asset by resource path.
template <class T> struct AssetRef {
    std::string path;
    std::shared_ptr<T> asset;
    T* get() const { return asset.get(); }
    T* operator->() const { return asset.get(); }
    explicit operator bool() const { return asset != nullptr; }
    bool operator==(const AssetRef& o) const { return asset == o.asset; }
    static AssetRef Load(const std::string& p) { return AssetRef{p, Assets::Load<T>(p)}; }
};

}  // namespace engine
