/*
 * Keeps two name-keyed tables, one for component types and one for data assets, and builds
 * instances through the stored factories. A component entry also names its base type, and both
 * type tests and operation lookup climb that chain of names. The tables fill through the register
 * calls, and an unknown name gives null or false rather than an error.
 */
#include "platform/core/Registry.h"

#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"

namespace engine {

// A function-local static is built on first use, so registrations from static initialisers in
// other source files find it ready.
std::map<std::string, ComponentRegistry::Info, std::less<>>& ComponentRegistry::Types() {
    static std::map<std::string, Info, std::less<>> types;
    return types;
}

void ComponentRegistry::Register(std::string name, std::string base, Factory f) {
    // Updates an existing entry in place, which keeps operations added before the type was
    // registered.
    auto& info = Types()[name];
    info.base = std::move(base);
    info.factory = std::move(f);
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = Types().find(name);
    if (it == Types().end() || !it->second.factory) return nullptr;
    return it->second.factory();
}

bool ComponentRegistry::Has(std::string_view name) {
    auto it = Types().find(name);
    return it != Types().end() && it->second.factory;
}

bool ComponentRegistry::IsA(std::string_view type, std::string_view base) {
    // The cap ends the climb if base names form a loop. Names are compared before the lookup, so
    // an unregistered base still matches.
    for (int guard = 0; guard < 32; ++guard) {
        if (type == base) return true;
        auto it = Types().find(type);
        if (it == Types().end()) return false;
        type = it->second.base;
    }
    return false;
}

void ComponentRegistry::AddOp(std::string_view type, std::string op, Op f) {
    auto it = Types().find(type);
    // The entry made here has no factory, so Has stays false until Register runs.
    if (it == Types().end()) it = Types().emplace(std::string(type), Info{}).first;
    it->second.ops[std::move(op)] = std::move(f);
}

const ComponentRegistry::Op* ComponentRegistry::FindOp(std::string_view type, std::string_view op) {
    // The nearest type wins, so a derived type's operation hides its base's one of the same name.
    for (int guard = 0; guard < 32; ++guard) {
        auto it = Types().find(type);
        if (it == Types().end()) return nullptr;
        auto o = it->second.ops.find(op);
        if (o != it->second.ops.end()) return &o->second;
        type = it->second.base;
    }
    return nullptr;
}

std::map<std::string, DataAssetRegistry::Factory, std::less<>>& DataAssetRegistry::Types() {
    static std::map<std::string, Factory, std::less<>> types;
    return types;
}
void DataAssetRegistry::Register(std::string name, Factory f) { Types()[std::move(name)] = std::move(f); }
std::unique_ptr<DataAsset> DataAssetRegistry::Create(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second();
}

}  // namespace engine
