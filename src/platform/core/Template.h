// Templates: JSON trees of objects instantiated into the scene.
//
//   {"name": "Card", "active": true, "rect": true, "tag": "Untagged", "layer": 0,
//    "transform": {"anchoredPosition": [0, 40], "sizeDelta": [200, 260]},
//    "components": [{"type": "Image", "enabled": true, "fields": {"sprite": "Art/UI/card"}}],
//    "children": [ ...objects..., {"template": "Cards/BeatCard", "name": "Beat1",
//                   "overrides": {"": {"BeatItemView": {...}}, "Picture": {"Image": {...}}}} ]}
//
// References inside a file are paths relative to that file's root object.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Fields.h"

namespace engine {

struct InstantiateResult {
    GameObject* root = nullptr;
    std::vector<std::string> errors;  // each names file, object path and field
};

class Templates {
public:
    // Builds the template at `resourcePath` under `parent` (or at the scene root) and runs its
    // creation steps. Errors are logged; the object is still created wherever possible.
    static InstantiateResult Instantiate(const std::string& resourcePath, Transform* parent = nullptr);
    static InstantiateResult InstantiateJson(const Json& root, const std::string& fileLabel, Transform* parent = nullptr);
    // Copies a live object (and its children) through its dumped fields.
    static GameObject* Clone(GameObject* original, Transform* parent);

    // The dump of design.md: every object with its components' fields and runtime state.
    static Json DumpScene(double time, int64_t frame);
    // Screen rectangle of an object in script pixels (top-left origin), supplied by the renderer.
    static inline std::function<Json(GameObject*)> screenRectProvider;
};

}  // namespace engine
