/*
 * Fires control events and reads template fields out of JSON. ControlEvent::Invoke looks up the
 * component and operation again on each call, and runs template bindings before listeners added by
 * code. FieldLoader feeds FieldVisitor's conversions through Take, which records the names asked
 * for; ReportUnknown checks against that record, so it must run after the fields are visited.
 * Problems are collected as messages, so one bad field does not stop the next.
 */
#include "platform/core/Fields.h"

#include "platform/device/Log.h"

namespace engine {

void ControlEvent::Invoke(const BindingArg& value) const {
    // Copies: a call may rebind the control.
    auto bindings = this->bindings;
    for (auto& b : bindings) {
        GameObject* t = b.target.Get();
        if (!t) continue;
        Component* c = t->GetComponentByName(b.component);
        if (!c) continue;
        // The operation is looked up under the component's actual type, because b.component may
        // name only a base type.
        const ComponentRegistry::Op* op = ComponentRegistry::FindOp(c->TypeName(), b.method);
        if (!op) continue;
        const BindingArg& arg = b.dynamic ? value : b.arg;
        try {
            (*op)(c, arg);
        } catch (const std::exception& e) {
            Log::Error(b.component + "." + b.method + " failed on '" + t->Path() + "': " + e.what());
        }
    }
    auto listeners = listeners_;
    for (auto& f : listeners) f();
    auto argListeners = argListeners_;
    for (auto& f : argListeners) f(value);
}

bool FieldVisitor::ParseBindingArg(const Json& j, BindingArg& out, std::string& err) {
    int i = 0;
    float f = 0;
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer() && FitsInteger(j, i)) out = i;
    else if (j.is_number()) {
        if (!ReadNumber(j, f, err)) return false;
        out = f;
    } else if (j.is_string()) out = j.get<std::string>();
    else if (j.is_object() && j.contains("ref")) {
        if (!j["ref"].is_string()) { err = "ref: expected an object path"; return false; }
        if (j.contains("component") && !j["component"].is_string()) { err = "component: expected a component type name"; return false; }
        GameObject* o = ResolvePath(j["ref"].get<std::string>(), err);
        if (!o) return false;
        if (j.contains("component")) {
            Component* c = o->GetComponentByName(j["component"].get<std::string>());
            if (!c) { err = "no " + j["component"].get<std::string>() + " on the argument object"; return false; }
            out = Handle<Component>(c);
        } else {
            out = Handle<GameObject>(o);
        }
    } else if (j.is_null()) out = std::monostate{};
    else { err = "unsupported binding argument"; return false; }
    return true;
}

std::string FieldLoader::Describe(const std::string& field, const std::string& msg) const {
    return ctx_.file + ": " + (ctx_.objectPath.empty() ? std::string("(root)") : ctx_.objectPath) + ": " + type_ +
           "." + field + ": " + msg;
}

const Json* FieldLoader::Take(const char* name) {
    if (!fields_.is_object()) return nullptr;
    auto it = fields_.find(name);
    if (it == fields_.end()) return nullptr;
    // The name counts as taken even if its conversion then fails, so a bad value is not reported a
    // second time as unknown.
    taken_.insert(name);
    return &*it;
}

void FieldLoader::ReportUnknown() {
    if (!fields_.is_object()) return;
    for (auto it = fields_.begin(); it != fields_.end(); ++it)
        if (!taken_.count(it.key())) errors_.push_back(Describe(it.key(), "unknown field"));
}

GameObject* FieldLoader::ResolvePath(const std::string& path, std::string& err) {
    if (!ctx_.root) {
        err = "references need an object tree";
        return nullptr;
    }
    Transform* t = ctx_.root->transform()->Find(path);
    if (!t) {
        err = "missing reference '" + path + "'";
        return nullptr;
    }
    return t->gameObject();
}

void FieldLoader::NoteNested(const Json& j, const std::function<void(FieldVisitor&)>& visit, std::string& err) {
    // The nested loader keeps its own set of taken names but shares the context and type name, so
    // its messages name the enclosing object and component. They are added to this loader's list
    // and err is left alone.
    FieldLoader nested(j, ctx_, type_);
    visit(nested);
    nested.ReportUnknown();
    for (auto& e : nested.Errors()) errors_.push_back(e);
}

}  // namespace engine
