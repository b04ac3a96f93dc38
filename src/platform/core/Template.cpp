/*
 * Builds object trees from JSON and turns live objects back into JSON. Building has two passes:
 * Builder first creates the whole dormant tree and notes a job for each block of fields, then
 * RunJobs loads those fields once every object exists, so a field can refer to an object that
 * comes later in the file. Only then does the tree go live, so creation steps see loaded values.
 * Problems are collected rather than thrown, and whatever could be built is still used. Clone
 * reuses this path by dumping the original and instantiating the result.
 */
#include "platform/core/Template.h"

#include "platform/device/Log.h"
#include "platform/core/Scene.h"

namespace engine {

namespace {

// Holds plain pointers into the JSON and to the component, so both must outlive RunJobs.
struct FieldJob {
    Component* component;
    const Json* fields;
    FieldContext ctx;
};

// One Builder serves a whole instantiation, nested templates included, so their jobs and errors
// land in the same lists in build order.
struct Builder {
    std::vector<FieldJob> jobs;
    std::vector<std::string> errors;
    // Jobs point into the JSON of nested templates; holding the assets here keeps that JSON alive
    // until the jobs have run.
    std::vector<std::shared_ptr<TemplateAsset>> keepAlive;
    // Counts templates inside templates, not levels of children.
    int depth = 0;

    // Gives messages such as "a.json: Panel/Title: tag: expected a string". Paths leave out the
    // root's own name, hence "(root)" for an empty one.
    void Error(const std::string& file, const std::string& path, const std::string& msg) {
        errors.push_back(file + ": " + (path.empty() ? std::string("(root)") : path) + ": " + msg);
    }

    // Applies name/active/tag/layer/transform entries of `j` to an existing object.
    void ApplyObjectProps(GameObject* o, const Json& j, const std::string& file, const std::string& path, GameObject* refRoot) {
        if (auto it = j.find("name"); it != j.end()) {
            if (it->is_string()) o->SetName(it->get<std::string>());
            else Error(file, path, "name: expected a string");
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (it->is_boolean()) o->SetActive(it->get<bool>());
            else Error(file, path, "active: expected true or false");
        }
        if (auto it = j.find("tag"); it != j.end()) {
            if (it->is_string()) o->SetTag(it->get<std::string>());
            else Error(file, path, "tag: expected a string");
        }
        if (auto it = j.find("layer"); it != j.end()) {
            int layer = 0;
            std::string err;
            FieldDumper probe;  // any visitor converts; this one keeps no state
            if (probe.FromJson(*it, layer, err)) o->SetLayer(layer);
            else Error(file, path, "layer: " + err);
        }
        // Name, active, tag and layer are applied at once, but the transform is loaded later with
        // the component fields.
        if (auto it = j.find("transform"); it != j.end()) {
            if (it->is_object()) jobs.push_back({o->transform(), &*it, {file, path, refRoot}});
            else Error(file, path, "transform: expected an object");
        }
    }

    // The name an entry gives its object, for paths in messages; "GameObject" when it has none.
    static std::string NameOf(const Json& j) {
        if (j.is_object())
            if (auto it = j.find("name"); it != j.end() && it->is_string()) return it->get<std::string>();
        return "GameObject";
    }

    // Returns null only when the entry is not an object or its nested template cannot be built;
    // other faults are recorded and building goes on. A null fileRoot means this entry is the root
    // of its file.
    GameObject* Build(const Json& j, const std::string& file, const std::string& path, GameObject* fileRoot) {
        if (!j.is_object()) {
            Error(file, path, "expected an object");
            return nullptr;
        }
        if (j.contains("template")) return BuildNested(j, file, path, fileRoot);
        // A key newly handled below must be added here too, or it is reported as unknown. The
        // report does not stop the build.
        static const std::set<std::string> known = {"name", "active", "tag", "layer", "rect", "transform", "components", "children"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!known.count(it.key())) Error(file, path, "unknown key '" + it.key() + "'");
        // Read ahead of the other properties because CreateDormant needs it when the object is
        // made.
        bool rect = false;
        if (auto it = j.find("rect"); it != j.end()) {
            if (it->is_boolean()) rect = it->get<bool>();
            else Error(file, path, "rect: expected true or false");
        }
        GameObject* o = Scene::Current().CreateDormant(NameOf(j), rect);
        // References in a file are resolved from that file's root object, so the root uses itself
        // and passes itself down to its descendants.
        GameObject* refRoot = fileRoot ? fileRoot : o;
        ApplyObjectProps(o, j, file, path, refRoot);
        if (auto comps = j.find("components"); comps != j.end()) {
            if (!comps->is_array()) Error(file, path, "components: expected an array");
            else
                for (size_t i = 0; i < comps->size(); ++i) BuildComponent(o, (*comps)[i], i, file, path, refRoot);
        }
        if (auto children = j.find("children"); children != j.end()) {
            if (!children->is_array()) {
                Error(file, path, "children: expected an array");
            } else {
                for (auto& ch : *children) {
                    std::string childName = NameOf(ch);
                    // A child "Title" of "Panel" gets "Panel/Title", while a direct child of the
                    // root gets just its own name.
                    std::string childPath = path.empty() ? childName : path + "/" + childName;
                    GameObject* c = Build(ch, file, childPath, refRoot);
                    // A child that failed to build is left out and its siblings are still
                    // attached. Both objects are dormant here, so the order of creation steps is
                    // decided later by MakeLive.
                    if (c) c->transform()->SetParent(o->transform(), false);
                }
            }
        }
        return o;
    }

    void BuildComponent(GameObject* o, const Json& cj, size_t index, const std::string& file, const std::string& path,
                        GameObject* refRoot) {
        const std::string where = "components[" + std::to_string(index) + "]";
        if (!cj.is_object()) return Error(file, path, where + ": expected an object");
        auto typeIt = cj.find("type");
        if (typeIt == cj.end() || !typeIt->is_string()) return Error(file, path, where + ".type: expected a component type name");
        const std::string type = typeIt->get<std::string>();
        std::unique_ptr<Component> c = ComponentRegistry::Create(type);
        if (!c) return Error(file, path, "unknown component type '" + type + "'");
        if (auto en = cj.find("enabled"); en != cj.end()) {
            // Applied before the component is attached, so it is never attached as enabled first.
            // For a component that is not a Behaviour the value is checked but has no effect.
            if (!en->is_boolean()) Error(file, path, type + ".enabled: expected true or false");
            else if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !en->get<bool>()) b->SetEnabled(false);
        }
        // Taken before ownership moves to the object, because the job below still needs the
        // component.
        Component* raw = c.get();
        o->AttachComponent(std::move(c));
        if (auto fields = cj.find("fields"); fields != cj.end()) {
            if (fields->is_object()) jobs.push_back({raw, &*fields, {file, path, refRoot}});
            else Error(file, path, type + ".fields: expected an object");
        }
    }

    GameObject* BuildNested(const Json& j, const std::string& file, const std::string& path, GameObject* fileRoot) {
        // Build calls this only after finding the key, which a lookup on const JSON requires.
        if (!j["template"].is_string()) {
            Error(file, path, "template: expected a resource path");
            return nullptr;
        }
        std::string rp = j["template"].get<std::string>();
        // Ends the recursion when a template includes itself, directly or through others: 16
        // nested levels are accepted and the 17th is refused. Each way out after this line must
        // lower depth again, or later sibling templates would be refused too early.
        if (++depth > 16) {
            Error(file, path, "templates nest too deeply at '" + rp + "'");
            --depth;
            return nullptr;
        }
        std::string why;
        auto t = Assets::Load<TemplateAsset>(rp, &why);
        if (!t) {
            Error(file, path, "missing template '" + rp + "': " + why);
            --depth;
            return nullptr;
        }
        // Must be held before Build, which notes jobs pointing into this asset's JSON.
        keepAlive.push_back(t);
        // The nested file starts afresh with its own label, path and reference root, so its
        // references and messages are relative to itself rather than to the file that includes it.
        GameObject* o = Build(t->root, t->file, "", nullptr);
        --depth;
        if (!o) return nullptr;
        // Values written in the including file refer to that file's objects, so they use its root
        // and not the nested one.
        GameObject* refRoot = fileRoot ? fileRoot : o;
        // Runs after the nested build, so the including entry wins: a template named "Button"
        // included with the name "Ok" ends up as "Ok".
        ApplyObjectProps(o, j, file, path, refRoot);
        if (auto overrides = j.find("overrides"); overrides != j.end()) {
            if (!overrides->is_object()) {
                Error(file, path, "overrides: expected an object of object paths");
                return o;
            }
            for (auto it = overrides->begin(); it != overrides->end(); ++it) {
                // Keys are object paths below the nested root. With the entry at "Menu", the key
                // "Title" is reported as "Menu/Title".
                Transform* target = o->transform()->Find(it.key());
                std::string opath = path + (it.key().empty() ? "" : "/" + it.key());
                if (!target) {
                    Error(file, opath, "override of a missing object '" + it.key() + "'");
                    continue;
                }
                const Json& ov = it.value();
                if (!ov.is_object()) {
                    Error(file, opath, "override: expected an object of components");
                    continue;
                }
                ApplyObjectProps(target->gameObject(), ov, file, opath, refRoot);
                for (auto f = ov.begin(); f != ov.end(); ++f) {
                    const std::string& k = f.key();
                    // ApplyObjectProps has already dealt with these keys; any other key is taken
                    // as a component type name. The two lists must stay in step.
                    if (k == "name" || k == "active" || k == "tag" || k == "layer" || k == "transform") continue;
                    Component* c = target->gameObject()->GetComponentByName(k);
                    if (!c) {
                        Error(file, opath, "override of a missing component '" + k + "'");
                        continue;
                    }
                    if (!f.value().is_object()) {
                        Error(file, opath, k + ": expected an object of fields");
                        continue;
                    }
                    // Noted after the template's own job for the same component, and jobs run in
                    // order, so a size of 10 in the template and 12 here ends as 12.
                    jobs.push_back({c, &f.value(), {file, opath, refRoot}});
                }
            }
        }
        return o;
    }

    // Runs jobs in the order they were noted, which overrides depend on. An exception from one
    // component becomes an error entry and the remaining jobs still run.
    void RunJobs() {
        for (auto& job : jobs) {
            FieldLoader loader(*job.fields, job.ctx, job.component->TypeName());
            try {
                job.component->VisitFields(loader);
            } catch (const std::exception& e) {
                Error(job.ctx.file, job.ctx.objectPath, std::string(job.component->TypeName()) + ": " + e.what());
            }
            // Called after the visit, and before the errors are read so that its findings are
            // collected with them.
            loader.ReportUnknown();
            for (auto& e : loader.Errors()) errors.push_back(e);
        }
    }
};

}  // namespace

// A returned root does not mean success: the tree goes live even when errors were recorded, so
// callers that care must check r.errors. With no root nothing goes live. The JSON has to stay
// alive only until this returns.
InstantiateResult Templates::InstantiateJson(const Json& root, const std::string& fileLabel, Transform* parent) {
    Builder b;
    InstantiateResult r;
    r.root = b.Build(root, fileLabel, "", nullptr);
    b.RunJobs();
    for (auto& e : b.errors) Log::Error("Template error: " + e);
    r.errors = std::move(b.errors);
    if (r.root) Scene::Current().MakeLive(r.root, parent, false);
    return r;
}

// The local t keeps the asset, and so the JSON that the jobs point into, alive for the whole call.
InstantiateResult Templates::Instantiate(const std::string& resourcePath, Transform* parent) {
    std::string why;
    auto t = Assets::Load<TemplateAsset>(resourcePath, &why);
    if (!t) {
        InstantiateResult r;
        r.errors.push_back(resourcePath + ": " + why);
        Log::Error("Template error: " + r.errors.back());
        return r;
    }
    return InstantiateJson(t->root, t->file, parent);
}

// Writes exactly the keys that Build reads, so its result can be instantiated. A property added to
// one side must be added to the other or clones lose it.
static Json ObjectToJson(GameObject* o) {
    Json j;
    j["name"] = o->name();
    j["active"] = o->activeSelf();
    j["tag"] = o->tag();
    j["layer"] = o->layer();
    j["rect"] = o->rectTransform() != nullptr;
    FieldDumper td(false);
    o->transform()->VisitFields(td);
    j["transform"] = td.Result();
    Json comps = Json::array();
    for (auto& c : o->components()) {
        // The transform is also in the component list but was written under its own key; listing
        // it again would make Build create it as a component.
        if (c.get() == o->transform()) continue;
        FieldDumper d(false);  // runtime state is not a field: a copy must not load it
        c->VisitFields(d);
        Json cj{{"type", c->TypeName()}, {"fields", d.Result()}};
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) cj["enabled"] = b->enabled();
        comps.push_back(cj);
    }
    j["components"] = comps;
    Json kids = Json::array();
    for (Transform* t : o->transform()->children()) kids.push_back(ObjectToJson(t->gameObject()));
    j["children"] = kids;
    return j;
}

GameObject* Templates::Clone(GameObject* original, Transform* parent) {
    if (!original) return nullptr;
    // References inside the copy must point into the copy: rewrite absolute paths to relative ones.
    std::string prefix = original->Path() + "/";
    std::string self = original->Path();
    std::function<void(Json&)> rewrite = [&](Json& v) {
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            if (s == self) v = "";
            else if (s.rfind(prefix, 0) == 0) v = s.substr(prefix.size());
        } else if (v.is_array() || v.is_object()) {
            for (auto& x : v) rewrite(x);
        }
    };
    Json j = ObjectToJson(original);
    std::function<void(Json&)> walk = [&](Json& obj) {
        // Only component fields are rewritten; names, tags and transforms are copied unchanged.
        for (auto& c : obj["components"]) rewrite(c["fields"]);
        for (auto& ch : obj["children"]) walk(ch);
    };
    walk(j);
    // Errors are logged under this label but not returned, so the caller sees only the root.
    auto r = InstantiateJson(j, "clone of " + self, parent);
    return r.root;
}

// Gives a flat list of live objects, parents before children, each identified by its path. Dormant
// objects are not reached.
Json Templates::DumpScene(double time, int64_t frame) {
    Json objects = Json::array();
    Scene::Current().ForEachObject([&](GameObject* o) {
        Json j;
        j["path"] = o->Path();
        j["active"] = o->activeSelf();
        j["activeInHierarchy"] = o->activeInHierarchy();
        Vec3 p = o->transform()->position();
        j["position"] = {p.x, p.y, p.z};
        // Null when no provider has been set.
        j["screenRect"] = screenRectProvider ? screenRectProvider(o) : Json(nullptr);
        Json comps = Json::array();
        for (auto& c : o->components()) {
            // Unlike ObjectToJson, this does not ask the dumper to leave runtime state out, and it
            // keeps the transform among the components, so the result is for inspection and not
            // for Build.
            FieldDumper d;
            c->VisitFields(d);
            comps.push_back({{"type", c->TypeName()}, {"fields", d.Result()}});
        }
        j["components"] = comps;
        objects.push_back(j);
    });
    return Json{{"time", time}, {"frame", frame}, {"objects", objects}};
}

}  // namespace engine
