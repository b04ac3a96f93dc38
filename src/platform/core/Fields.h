// One declaration of a component's fields, three uses: loading templates (with validation that
// names the file, object and field), dumping state for tests, and nested records.
//
//   void VisitFields(FieldVisitor& v) override {
//       v("_reloadImage", _reloadImage);   // Handle<Image>: a path in the template
//       v("percentScale", percentScale);
//       v.Runtime("IsOpen", IsOpen);      // dumped, never loaded
//   }
#pragma once
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/core/Assets.h"
#include "platform/core/Curve.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace engine {

using Json = nlohmann::json;

// One call target of a control: a component's registered operation on an object.
struct Binding {
    // The object may be gone by the time the event fires; Invoke then finds a null Get() and skips
    // the binding.
    Handle<GameObject> target;
    // May be the name of a base type, since GetComponentByName falls back to derived components.
    std::string component;
    std::string method;
    BindingArg arg;        // fixed argument from the template
    bool dynamic = false;  // pass the control's own value instead (a toggle's state)
};

// A control's event: bindings from the template plus listeners added by code.
class ControlEvent {
public:
    std::vector<Binding> bindings;
    // The callable's signature picks the overload, as std::function accepts only what it can call.
    // The two kinds live in separate lists, so Invoke runs the listeners without arguments before
    // those that take the value, whatever order they were added in.
    void AddListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
    void AddListener(std::function<void(const BindingArg&)> f) { argListeners_.push_back(std::move(f)); }
    // Clears only listeners added by code; the template's bindings stay and still fire.
    void RemoveAllListeners() {
        listeners_.clear();
        argListeners_.clear();
    }
    // Runs on copies of the three lists, so a listener that adds or removes others changes the
    // next call and not the one in progress.
    void Invoke(const BindingArg& value = {}) const;
    size_t ListenerCount() const { return listeners_.size() + argListeners_.size(); }

private:
    std::vector<std::function<void()>> listeners_;
    std::vector<std::function<void(const BindingArg&)>> argListeners_;
};

// Detects a type that can visit its own fields, which FromJson and ToJson then treat as a nested
// record. FieldVisitor needs only a declaration at this point because the test uses a reference to
// it.
template <class T, class = void> struct HasVisitFields : std::false_type {};
template <class T>
struct HasVisitFields<T, std::void_t<decltype(std::declval<T&>().VisitFields(std::declval<class FieldVisitor&>()))>>
    : std::true_type {};

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsHandle : std::false_type {};
template <class T> struct IsHandle<Handle<T>> : std::true_type {
    using Target = T;
};
template <class T> struct IsAssetRef : std::false_type {};
template <class T> struct IsAssetRef<AssetRef<T>> : std::true_type {
    using Target = T;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual bool Loading() const { return false; }
    virtual bool Dumping() const { return false; }

    // A member template cannot be virtual, so this shared entry point asks Loading() or Dumping()
    // for the direction and reaches the subclass through the virtual Take, Put and AddError. That
    // is how one VisitFields serves both ways.
    template <class T> void operator()(const char* name, T& value) {
        if (Loading()) {
            const Json* j = Take(name);
            // A field absent from the JSON keeps the value it already had, so member initialisers
            // act as the template defaults.
            if (!j) return;
            std::string err;
            if (!FromJson(*j, value, err)) AddError(name, err);
        } else if (Dumping()) {
            Put(name, ToJson(value));
        }
    }
    // Runtime state a test needs; dumped, never loaded.
    template <class T> void Runtime(const char* name, const T& value) {
        // Nothing is taken while loading, so a template that sets such a name gets an "unknown
        // field" error from ReportUnknown.
        if (Dumping() && WantsRuntime()) Put(name, ToJson(value));
    }
    virtual bool WantsRuntime() const { return true; }

    // Conversions, public so containers and nested records reuse them.
    template <class T> bool FromJson(const Json& j, T& out, std::string& err);
    template <class T> Json ToJson(const T& v);

protected:
    // The hooks do nothing by default, so a loader and a dumper each override only the half they
    // use.
    virtual const Json* Take(const char* name) { return nullptr; }
    virtual void Put(const char* name, Json v) {}
    virtual void AddError(const char* name, const std::string& err) {}
    virtual GameObject* ResolvePath(const std::string& path, std::string& err) { return nullptr; }
    virtual void NoteNested(const Json& j, const std::function<void(FieldVisitor&)>& visit, std::string& err) {}
    bool ParseBindingArg(const Json& j, BindingArg& out, std::string& err);
    // An integer JSON value that fits `out` (false leaves it alone).
    template <class I> static bool FitsInteger(const Json& j, I& out) {
        // Unsigned values are compared as uint64_t, because one above the int64_t maximum would
        // not survive the signed read below.
        if (j.is_number_unsigned()) {
            const uint64_t v = j.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<I>::max())) return false;
            out = static_cast<I>(v);
            return true;
        }
        const int64_t v = j.get<int64_t>();
        if constexpr (std::is_signed_v<I>) {
            if (v < static_cast<int64_t>(std::numeric_limits<I>::min()) || v > static_cast<int64_t>(std::numeric_limits<I>::max())) return false;
        } else {
            // The sign is tested before the cast to uint64_t; otherwise -1 would turn into a huge
            // positive number.
            if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<I>::max())) return false;
        }
        out = static_cast<I>(v);
        return true;
    }
    // A number that the field's type holds: 1e300 in a float field is an error, not infinity.
    template <class F> static bool ReadNumber(const Json& j, F& out, std::string& err) {
        if (!j.is_number()) { err = "expected a number"; return false; }
        const double v = j.get<double>();
        // Written as a negated <= so that NaN, which fails every comparison, is rejected together
        // with infinity and values that are too large.
        if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<F>::max()))) { err = "number out of range"; return false; }
        out = static_cast<F>(v);
        return true;
    }
};

struct FieldContext {
    std::string file;        // the template or asset file
    std::string objectPath;  // object path inside it, for messages
    // May be null when there is no object tree; any reference then fails in ResolvePath with an
    // error. It has no default, so whoever builds the context must set it.
    GameObject* root;        // references are paths relative to this object
};

// Reads fields from a JSON object; every error names file, object path and field.
class FieldLoader : public FieldVisitor {
public:
    // The JSON is held by reference and not copied, so it must outlive the loader.
    FieldLoader(const Json& fields, FieldContext ctx, std::string typeName)
        : fields_(fields), ctx_(std::move(ctx)), type_(std::move(typeName)) {}
    bool Loading() const override { return true; }
    void ReportUnknown();
    const std::vector<std::string>& Errors() const { return errors_; }
    std::string Describe(const std::string& field, const std::string& msg) const;

protected:
    const Json* Take(const char* name) override;
    void AddError(const char* name, const std::string& err) override { errors_.push_back(Describe(name, err)); }
    GameObject* ResolvePath(const std::string& path, std::string& err) override;
    void NoteNested(const Json& j, const std::function<void(FieldVisitor&)>& visit, std::string& err) override;

private:
    const Json& fields_;
    FieldContext ctx_;
    std::string type_;
    std::set<std::string> taken_;
    // Grows over the whole visit, so a single load can report several bad fields.
    std::vector<std::string> errors_;
};

// Writes every field to JSON: references as scene paths, assets as resource paths.
class FieldDumper : public FieldVisitor {
public:
    explicit FieldDumper(bool includeRuntime = true) : runtime_(includeRuntime) {}
    bool Dumping() const override { return true; }
    bool WantsRuntime() const override { return runtime_; }
    // Refers to the dumper's own JSON, so it must be copied or moved out before the dumper goes
    // away.
    Json& Result() { return out_; }

protected:
    void Put(const char* name, Json v) override { out_[name] = std::move(v); }

private:
    bool runtime_;
    // Starts as an object so that a type without fields dumps as {} and not as null.
    Json out_ = Json::object();
};

// ---- conversions ----

template <class T> bool FieldVisitor::FromJson(const Json& j, T& out, std::string& err) {
    // The branches run from specific to general. bool has to come before the integral branch,
    // since bool is an integral type and would otherwise be read as a number. A false return comes
    // with a reason in err, which the caller wraps with the place it happened.
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) { err = "expected true or false"; return false; }
        out = j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        // Enums with a name table accept a listed name or a listed integer. Those without one
        // accept any integer that fits an int.
        if constexpr (EnumNames<T>::kDefined) {
            if (j.is_string()) {
                for (auto& [v, n] : EnumNames<T>::Values())
                    if (j.get<std::string>() == n) { out = static_cast<T>(v); return true; }
                err = "unknown value '" + j.get<std::string>() + "'";
                return false;
            }
        }
        int v = 0;
        if (!j.is_number_integer() || !FitsInteger(j, v)) { err = "expected an enum name or integer"; return false; }
        if constexpr (EnumNames<T>::kDefined) {
            bool known = false;
            // A number must match an entry in the table, so an integer cannot bring in a value
            // that the names do not cover.
            for (auto& [value, n] : EnumNames<T>::Values()) known = known || value == v;
            if (!known) { err = "unknown value " + std::to_string(v); return false; }
        }
        out = static_cast<T>(v);
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer()) { err = "expected an integer"; return false; }
        // FitsInteger leaves out alone when it fails, so 300 for an 8-bit unsigned field is an
        // error and the field keeps its old value instead of wrapping to 44.
        if (!FitsInteger(j, out)) { err = "integer out of range"; return false; }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!ReadNumber(j, out, err)) return false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) { err = "expected a string"; return false; }
        out = j.get<std::string>();
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3>) {
        constexpr size_t n = std::is_same_v<T, Vec2> ? 2 : 3;
        // Two numbers are enough for a Vec3 as well: [5, 6] gives (5, 6, 0), because v starts at
        // zero.
        if (!j.is_array() || j.size() < 2 || j.size() > n) { err = "expected an array of " + std::to_string(n) + " numbers"; return false; }
        float v[3] = {0, 0, 0};
        for (size_t i = 0; i < j.size(); ++i)
            if (!ReadNumber(j[i], v[i], err)) return false;
        if constexpr (n == 2) out = Vec2{v[0], v[1]};
        else out = Vec3{v[0], v[1], v[2]};
    } else if constexpr (std::is_same_v<T, Color>) {
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            // The length is checked first, so s[0] and the substr positions below are within the
            // string.
            if (s.size() != 7 && s.size() != 9) { err = "expected #RRGGBB or #RRGGBBAA"; return false; }
            if (s[0] != '#') { err = "expected #RRGGBB or #RRGGBBAA"; return false; }
            // Turns the two digits at i into 0 to 1. "#FF8000" gives 255/255 = 1, 128/255 = about
            // 0.502 and 0, with alpha 1 because the fourth pair is absent.
            auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
            try {
                out = Color{hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
            } catch (...) { err = "bad hex colour"; return false; }
        } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
            // Alpha starts at 1, so an array of three numbers gives an opaque colour.
            float v[4] = {1, 1, 1, 1};
            for (size_t i = 0; i < j.size(); ++i)
                if (!ReadNumber(j[i], v[i], err)) return false;
            out = Color{v[0], v[1], v[2], v[3]};
        } else { err = "expected a colour"; return false; }
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        if (j.is_string()) {
            if (j == "linear") out = AnimationCurve::Linear();
            else if (j == "easeInOut") out = AnimationCurve::EaseInOut();
            else { err = "unknown curve preset"; return false; }
            return true;
        }
        if (!j.is_array()) { err = "expected keyframes [[time, value, inTangent, outTangent], ...]"; return false; }
        // The keys are stored in the order given, with no sorting; Evaluate relies on ascending
        // times.
        out.keys.clear();
        for (auto& k : j) {
            if (!k.is_array() || k.size() < 2 || k.size() > 4) { err = "bad keyframe: expected [time, value, inTangent, outTangent]"; return false; }
            Keyframe kf;
            if (!ReadNumber(k[0], kf.time, err) || !ReadNumber(k[1], kf.value, err)) return false;
            // Tangents left out stay 0, so [0.5, 1] is a key where the curve is flat.
            if (k.size() > 2 && !ReadNumber(k[2], kf.inTangent, err)) return false;
            if (k.size() > 3 && !ReadNumber(k[3], kf.outTangent, err)) return false;
            out.keys.push_back(kf);
        }
    } else if constexpr (IsHandle<T>::value) {
        using Target = typename IsHandle<T>::Target;
        // null clears the handle. A string is a path from the context's root, where "." names the
        // root itself and ".." steps to its parent.
        if (j.is_null()) { out = T{}; return true; }
        if (!j.is_string()) { err = "expected an object path"; return false; }
        GameObject* o = ResolvePath(j.get<std::string>(), err);
        if (!o) return false;
        if constexpr (std::is_same_v<Target, GameObject>) {
            out = T(o);
        } else {
            // The path names only an object; the field's own type decides which component is taken
            // from it.
            Target* c = o->GetComponent<Target>();
            if (!c) { err = "object '" + j.get<std::string>() + "' has no " + Target::kTypeName; return false; }
            out = T(c);
        }
    } else if constexpr (IsAssetRef<T>::value) {
        using Target = typename IsAssetRef<T>::Target;
        if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) { out = T{}; return true; }
        if (!j.is_string()) { err = "expected a resource path"; return false; }
        // The path is kept beside the loaded asset because ToJson writes the path, not the asset.
        out.path = j.get<std::string>();
        std::string why;
        // Types derived from DataAsset have their own loading call. Both calls give their reason
        // through why, which becomes part of the message.
        if constexpr (std::is_base_of_v<DataAsset, Target>) out.asset = Assets::LoadData<Target>(out.path, &why);
        else out.asset = Assets::Load<Target>(out.path, &why);
        if (!out.asset) { err = "missing asset '" + out.path + "': " + why; return false; }
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) { err = "expected an array"; return false; }
        // Items are gathered in a separate vector, so a failure part way leaves the field with its
        // previous contents.
        T result;
        for (size_t i = 0; i < j.size(); ++i) {
            typename T::value_type item{};
            std::string e;
            // The index, counted from 0, goes in front of the inner message. With nested arrays
            // the prefixes add up, as in "item 2: item 0: expected a number".
            if (!FromJson(j[i], item, e)) { err = "item " + std::to_string(i) + ": " + e; return false; }
            result.push_back(std::move(item));
        }
        out = std::move(result);
    } else if constexpr (std::is_same_v<T, ControlEvent>) {
        if (!j.is_array()) { err = "expected a list of bindings"; return false; }
        // Replaces only the template's bindings; listeners added by code are untouched.
        out.bindings.clear();
        for (size_t i = 0; i < j.size(); ++i) {
            const Json& b = j[i];
            const std::string at = "binding " + std::to_string(i) + ": ";
            // The contains checks must come before b["target"] and b["method"], because operator[]
            // on a const JSON object requires the key to exist.
            if (!b.is_object() || !b.contains("target") || !b.contains("method")) {
                err = at + "expected {target, component, method}";
                return false;
            }
            const Json* component = b.contains("component") ? &b["component"] : nullptr;
            const Json* dynamic = b.contains("dynamic") ? &b["dynamic"] : nullptr;
            if (!b["target"].is_string()) { err = at + "target: expected an object path"; return false; }
            if (!b["method"].is_string()) { err = at + "method: expected an operation name"; return false; }
            if (component && !component->is_string()) { err = at + "component: expected a component type name"; return false; }
            if (dynamic && !dynamic->is_boolean()) { err = at + "dynamic: expected true or false"; return false; }
            Binding bind;
            std::string e;
            const std::string targetPath = b["target"].get<std::string>();
            GameObject* t = ResolvePath(targetPath, e);
            if (!t) { err = at + e; return false; }
            bind.target = Handle<GameObject>(t);
            bind.component = component ? component->get<std::string>() : std::string();
            bind.method = b["method"].get<std::string>();
            Component* c = t->GetComponentByName(bind.component);
            if (!c) { err = at + "'" + targetPath + "' has no " + bind.component; return false; }
            // Uses the same lookup as Invoke, actual type name included, so a misspelled operation
            // is reported at load time instead of being skipped silently when the control fires.
            if (!ComponentRegistry::FindOp(c->TypeName(), bind.method)) {
                err = at + bind.component + " has no operation '" + bind.method + "'";
                return false;
            }
            bind.dynamic = dynamic && dynamic->get<bool>();
            // When "arg" is absent the binding keeps its default argument, and with dynamic set
            // Invoke ignores the argument altogether.
            if (b.contains("arg") && !ParseBindingArg(b["arg"], bind.arg, e)) { err = "binding " + std::to_string(i) + ": " + e; return false; }
            out.bindings.push_back(std::move(bind));
        }
    } else if constexpr (HasVisitFields<T>::value) {
        if (!j.is_object()) { err = "expected an object"; return false; }
        // The record's VisitFields runs against a nested loader. Errors in its fields are recorded
        // there with their full location, so err stays empty and this call still succeeds;
        // returning them through err as well would report them twice.
        NoteNested(j, [&out](FieldVisitor& v) { out.VisitFields(v); }, err);
        if (!err.empty()) return false;
    } else {
        // The condition depends on T, so it fails only when this branch is instantiated. A field
        // of an unsupported type is thus a compile error.
        static_assert(sizeof(T) == 0, "field type not supported by FieldVisitor");
    }
    return true;
}

template <class T> Json FieldVisitor::ToJson(const T& v) {
    if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (std::is_enum_v<T>) {
        // The first entry with a matching value gives the name. A value missing from the table is
        // written as its integer.
        if constexpr (EnumNames<T>::kDefined)
            for (auto& [val, n] : EnumNames<T>::Values())
                if (val == static_cast<int>(v)) return n;
        return static_cast<int>(v);
    } else if constexpr (std::is_same_v<T, Vec2>) {
        return Json::array({v.x, v.y});
    } else if constexpr (std::is_same_v<T, Vec3>) {
        return Json::array({v.x, v.y, v.z});
    } else if constexpr (std::is_same_v<T, Color>) {
        return Json::array({v.r, v.g, v.b, v.a});
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        Json a = Json::array();
        // Writes the same order that FromJson reads: time, value, inTangent, outTangent.
        for (auto& k : v.keys) a.push_back({k.time, k.value, k.inTangent, k.outTangent});
        return a;
    } else if constexpr (IsHandle<T>::value) {
        using Target = typename IsHandle<T>::Target;
        // A handle whose object is gone dumps as null. One to a component dumps the path of its
        // object, without the component's type.
        auto* p = v.Get();
        if (!p) return nullptr;
        if constexpr (std::is_same_v<Target, GameObject>) return p->Path();
        else return p->gameObject()->Path();
    } else if constexpr (IsAssetRef<T>::value) {
        if (v.path.empty()) return nullptr;
        return v.path;
    } else if constexpr (IsVector<T>::value) {
        Json a = Json::array();
        for (auto& item : v) a.push_back(ToJson(item));
        return a;
    } else if constexpr (std::is_same_v<T, ControlEvent>) {
        Json a = Json::array();
        for (auto& b : v.bindings) {
            auto* t = b.target.Get();
            // A target that no longer exists is written as null while the component and method
            // names remain, so the dump still shows what the binding called.
            a.push_back({{"target", t ? Json(t->Path()) : Json(nullptr)}, {"component", b.component}, {"method", b.method}});
        }
        return a;
    } else if constexpr (HasVisitFields<T>::value) {
        FieldDumper d;
        // VisitFields is not const because loading writes through it. A dumper only reads the
        // values it is handed, which is what makes the cast acceptable.
        const_cast<T&>(v).VisitFields(d);
        return d.Result();
    } else {
        static_assert(sizeof(T) == 0, "field type not supported by FieldVisitor");
    }
}

}  // namespace engine
