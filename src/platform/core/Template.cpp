#include "platform/core/Template.h"

#include "platform/device/Log.h"
#include "platform/core/Scene.h"

namespace engine {

namespace {

struct FieldJob {
    Component* component;
    const Json* fields;
    FieldContext ctx;
};

struct Builder {
    std::vector<FieldJob> jobs;
    std::vector<std::string> errors;
    std::vector<std::shared_ptr<TemplateAsset>> keepAlive;
    int depth = 0;

    void Error(const std::string& file, const std::string& path, const std::string& msg) {
        errors.push_back(file + ": " + (path.empty() ? std::string("(root)") : path) + ": " + msg);
    }

    // Applies name/active/tag/layer/transform/component entries of `j` to an existing object.
    void ApplyObjectProps(GameObject* o, const Json& j, const std::string& file, const std::string& path, GameObject* refRoot) {
        if (j.contains("name") && j["name"].is_string()) o->SetName(j["name"].get<std::string>());
        if (j.contains("active")) {
            if (j["active"].is_boolean()) o->SetActive(j["active"].get<bool>());
            else Error(file, path, "active: expected true or false");
        }
        if (j.contains("tag") && j["tag"].is_string()) o->SetTag(j["tag"].get<std::string>());
        if (j.contains("layer") && j["layer"].is_number_integer()) o->SetLayer(j["layer"].get<int>());
        if (j.contains("transform")) jobs.push_back({o->transform(), &j["transform"], {file, path, refRoot}});
    }

    GameObject* Build(const Json& j, const std::string& file, const std::string& path, GameObject* fileRoot) {
        if (!j.is_object()) {
            Error(file, path, "expected an object");
            return nullptr;
        }
        if (j.contains("template")) return BuildNested(j, file, path, fileRoot);
        static const std::set<std::string> known = {"name", "active", "tag", "layer", "rect", "transform", "components", "children"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!known.count(it.key())) Error(file, path, "unknown key '" + it.key() + "'");
        std::string name = j.value("name", std::string("GameObject"));
        GameObject* o = Scene::Current().CreateDormant(name, j.value("rect", false));
        GameObject* refRoot = fileRoot ? fileRoot : o;
        ApplyObjectProps(o, j, file, path, refRoot);
        if (j.contains("components")) {
            for (auto& cj : j["components"]) {
                std::string type = cj.value("type", "");
                std::unique_ptr<Component> c = ComponentRegistry::Create(type);
                if (!c) {
                    Error(file, path, "unknown component type '" + type + "'");
                    continue;
                }
                if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && cj.contains("enabled"))
                    if (!cj["enabled"].get<bool>()) b->SetEnabled(false);
                Component* raw = c.get();
                o->AttachComponent(std::move(c));
                if (cj.contains("fields")) jobs.push_back({raw, &cj["fields"], {file, path, refRoot}});
            }
        }
        if (j.contains("children")) {
            for (auto& ch : j["children"]) {
                std::string childName = ch.value("name", std::string("GameObject"));
                std::string childPath = path.empty() ? childName : path + "/" + childName;
                GameObject* c = Build(ch, file, childPath, refRoot);
                if (c) c->transform()->SetParent(o->transform(), false);
            }
        }
        return o;
    }

    GameObject* BuildNested(const Json& j, const std::string& file, const std::string& path, GameObject* fileRoot) {
        std::string rp = j["template"].get<std::string>();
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
        keepAlive.push_back(t);
        GameObject* o = Build(t->root, t->file, "", nullptr);
        --depth;
        if (!o) return nullptr;
        GameObject* refRoot = fileRoot ? fileRoot : o;
        ApplyObjectProps(o, j, file, path, refRoot);
        if (j.contains("overrides")) {
            for (auto it = j["overrides"].begin(); it != j["overrides"].end(); ++it) {
                Transform* target = o->transform()->Find(it.key());
                std::string opath = path + (it.key().empty() ? "" : "/" + it.key());
                if (!target) {
                    Error(file, opath, "override of a missing object '" + it.key() + "'");
                    continue;
                }
                const Json& ov = it.value();
                ApplyObjectProps(target->gameObject(), ov, file, opath, refRoot);
                for (auto f = ov.begin(); f != ov.end(); ++f) {
                    const std::string& k = f.key();
                    if (k == "name" || k == "active" || k == "tag" || k == "layer" || k == "transform") continue;
                    Component* c = target->gameObject()->GetComponentByName(k);
                    if (!c) {
                        Error(file, opath, "override of a missing component '" + k + "'");
                        continue;
                    }
                    jobs.push_back({c, &f.value(), {file, opath, refRoot}});
                }
            }
        }
        return o;
    }

    void RunJobs() {
        for (auto& job : jobs) {
            FieldLoader loader(*job.fields, job.ctx, job.component->TypeName());
            job.component->VisitFields(loader);
            loader.ReportUnknown();
            for (auto& e : loader.Errors()) errors.push_back(e);
        }
    }
};

}  // namespace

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
        for (auto& c : obj["components"]) rewrite(c["fields"]);
        for (auto& ch : obj["children"]) walk(ch);
    };
    walk(j);
    auto r = InstantiateJson(j, "clone of " + self, parent);
    return r.root;
}

Json Templates::DumpScene(double time, int64_t frame) {
    Json objects = Json::array();
    Scene::Current().ForEachObject([&](GameObject* o) {
        Json j;
        j["path"] = o->Path();
        j["active"] = o->activeSelf();
        j["activeInHierarchy"] = o->activeInHierarchy();
        Vec3 p = o->transform()->position();
        j["position"] = {p.x, p.y, p.z};
        j["screenRect"] = screenRectProvider ? screenRectProvider(o) : Json(nullptr);
        Json comps = Json::array();
        for (auto& c : o->components()) {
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
