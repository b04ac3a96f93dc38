/*
 * Turns skeleton JSON into SkeletonData and answers lookups on the result. Loading goes from
 * LoadFile, or a background Preload, through LoadShared, which reuses a rig still held and
 * unchanged on disk, to Parse, where a Loader fills the object section by section. A file with a
 * "base" loads that rig first through the same route, copies it and adds to the copy. Cross
 * references become indices or name ids, except event keys, which hold pointers into the events
 * vector and need fixing up once it stops growing. Inside the Loader errors are exceptions; Parse
 * turns them into a message and a null result.
 */
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/JsonDepth.h"
#include "platform/core/WorkerPool.h"
#include "platform/device/Log.h"

namespace engine {
namespace {

using nlohmann::json;

// Carries the element path so that every error names where it happened.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Abandons the whole load from whatever depth it is called. Parse catches the LoadError and puts
// the source name in front, and noreturn lets callers go on without a return of their own.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw LoadError(where + ": " + what);
}

// Builds the dotted path used in errors: "bones.head" and "x" give "bones.head.x". An empty path,
// used at the root, gives the key alone without a leading dot.
std::string Join(const std::string& where, const std::string& key) {
    return where.empty() ? key : where + "." + key;
}

// A number that fits a float; a larger one (1e300) would turn into infinity.
float AsFloat(const json& v, const std::string& where) {
    if (!v.is_number()) Fail(where, "expected a number");
    const double d = v.get<double>();
    // Written as a negated "<=" so that NaN, for which the comparison is false, is refused along
    // with values that are too large.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) Fail(where, "number out of range");
    return static_cast<float>(d);
}

int AsInt(const json& v, const std::string& where) {
    if (!v.is_number_integer()) Fail(where, "expected an integer");
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each
    // kind is compared in its own type. 2147483648 takes the unsigned branch and is refused
    // instead of wrapping to a negative int.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())
                               : v.get<int64_t>() < std::numeric_limits<int>::min() ||
                                     v.get<int64_t>() > std::numeric_limits<int>::max())
        Fail(where, "integer out of range");
    return v.get<int>();
}

// Only an absent key gives the default. An explicit null reaches AsFloat and fails as not a
// number, unlike in GetString, where null counts as absent.
float GetFloat(const json& obj, const char* key, float def, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return def;
    return AsFloat(*it, Join(where, key));
}

std::string GetString(const json& obj, const char* key, const std::string& where, bool required,
                      const std::string& def = {}) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) {
        if (required) Fail(Join(where, key), "missing");
        return def;
    }
    if (!it->is_string()) Fail(Join(where, key), "expected a string");
    return it->get<std::string>();
}

// Refuses misspelt fields, which would otherwise silently leave a default in place. It needs an
// object, because key() on an iterator over another kind of value throws a json exception.
void CheckKeys(const json& obj, std::initializer_list<const char*> known, const std::string& where) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) Fail(Join(where, it.key()), "unknown field");
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads pairs of hex digits into channels from 0 to 1. "#FF8000" loses its '#', and its three
// pairs give 255/255 = 1, 128/255 = about 0.502 and 0. With no fourth pair, alpha keeps its
// initial 1.
Color ParseColor(const json& v, const std::string& where) {
    if (!v.is_string()) Fail(where, "expected a colour string RRGGBB or RRGGBBAA");
    std::string s = v.get<std::string>();
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if (s.size() != 6 && s.size() != 8) Fail(where, "expected a colour string RRGGBB or RRGGBBAA");
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) Fail(where, "bad hex digit in colour \"" + s + "\"");
        ch[i] = float(hi * 16 + lo) / 255.0f;
    }
    return {ch[0], ch[1], ch[2], ch[3]};
}

// Samples the cubic from (0,0) to (1,1) at s = 1/13 up to 12/13. The two end points are not
// stored, since Apply supplies them. For ease-in the first sample has s = 0.077 and comes out at
// about x = 0.099, y = 0.017.
void BuildBezier(Curve& c, float x1, float y1, float x2, float y2) {
    c.kind = Curve::Kind::Bezier;
    for (int i = 0; i < Curve::kSamples; ++i) {
        float s = float(i + 1) / float(Curve::kSamples + 1), u = 1 - s;
        c.x[i] = 3 * u * u * s * x1 + 3 * u * s * s * x2 + s * s * s;
        c.y[i] = 3 * u * u * s * y1 + 3 * u * s * s * y2 + s * s * s;
    }
}

// A missing or null curve leaves the default, which is linear. The named easings are fixed control
// points put through the same BuildBezier as an authored array of four numbers.
Curve ParseCurve(const json& key, const std::string& where) {
    Curve c;
    auto it = key.find("curve");
    if (it == key.end() || it->is_null()) return c;
    const std::string cw = Join(where, "curve");
    if (it->is_string()) {
        std::string s = it->get<std::string>();
        if (s == "linear") return c;
        if (s == "stepped") { c.kind = Curve::Kind::Stepped; return c; }
        if (s == "ease-in") { BuildBezier(c, 0.42f, 0, 1, 1); return c; }
        if (s == "ease-out") { BuildBezier(c, 0, 0, 0.58f, 1); return c; }
        if (s == "ease-in-out") { BuildBezier(c, 0.42f, 0, 0.58f, 1); return c; }
        Fail(cw, "unknown curve \"" + s + "\" (linear, stepped, ease-in, ease-out, ease-in-out or [x1,y1,x2,y2])");
    }
    if (!it->is_array() || it->size() != 4) Fail(cw, "expected a curve name or [x1, y1, x2, y2]");
    float p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = AsFloat((*it)[i], cw);
    }
    // With both x values in 0..1 the sampled x never runs backwards, which the scan in
    // Curve::Apply depends on. The y values are left free, so a curve may overshoot its end
    // values.
    if (p[0] < 0 || p[0] > 1 || p[2] < 0 || p[2] > 1) Fail(cw, "bezier x values must lie in 0..1");
    BuildBezier(c, p[0], p[1], p[2], p[3]);
    return c;
}

class Loader {
public:
    Loader(SkeletonData& d) : d_(d) {}

    // A "base" key selects the variant format, which has its own set of allowed fields. Anything
    // else is a full rig and must have bones, slots and skins.
    void Load(const json& root, const std::filesystem::path& baseDir) {
        if (!root.is_object()) Fail("(root)", "expected an object");
        if (root.contains("base")) return LoadVariant(root, baseDir);
        CheckKeys(root, {"skeleton", "bones", "slots", "skins", "events", "animations"}, "");
        if (auto it = root.find("skeleton"); it != root.end()) {
            if (!it->is_object()) Fail("skeleton", "expected an object");
            d_.name = GetString(*it, "name", "skeleton", false);
            d_.defaultSkin = GetString(*it, "skin", "skeleton", false, "default");
        }
        // The order matters, because each step looks up names stored by earlier ones: slots name
        // bones, skins name slots, and animations name bones, slots and events.
        LoadBones(Required(root, "bones", json::value_t::array));
        LoadSlots(Required(root, "slots", json::value_t::array));
        LoadSkins(Required(root, "skins", json::value_t::object));
        if (auto it = root.find("events"); it != root.end()) LoadEvents(*it);
        // Slot defaults may name attachments that only skins define; resolve setup ids last.
        if (auto it = root.find("animations"); it != root.end()) {
            if (!it->is_object()) Fail("animations", "expected an object");
            for (auto a = it->begin(); a != it->end(); ++a) LoadAnimation(a.key(), a.value());
        }
        // Can only be tested once the skins are in. Without a "skin" field the name is "default",
        // which LoadSkins has already insisted on.
        if (!d_.FindSkin(d_.defaultSkin)) Fail("skeleton.skin", "no skin named \"" + d_.defaultSkin + "\"");
        ResolveEvents();
    }

private:
    SkeletonData& d_;

    // The returned reference points into the parsed document, so it is good only as long as that
    // tree lives. An explicit null fails on its type, not as missing.
    const json& Required(const json& obj, const char* key, json::value_t type) {
        auto it = obj.find(key);
        if (it == obj.end()) Fail(key, "missing");
        if (it->type() != type)
            Fail(key, type == json::value_t::array ? "expected an array" : "expected an object");
        return *it;
    }

    // A variant is a small file that reuses another rig with its own starting skin, extra
    // animation names and animations of its own, so one rig can serve many characters that each
    // need their own asset (and each beat its own dance).
    void LoadVariant(const json& root, const std::filesystem::path& baseDir) {
        CheckKeys(root, {"base", "skin", "aliases", "name", "animations"}, "");
        std::string base = GetString(root, "base", "", true);
        std::filesystem::path basePath = baseDir / base;
        std::string err;
        // A variant naming itself (or a ring of them) would recurse until the stack runs out.
        static thread_local int depth = 0;
        // The counter is per thread and counts LoadVariant calls that are still waiting for their
        // base. A fifth nested one is refused, so a ring of files ends in an error message.
        if (depth >= 4) Fail("base", "variants nest too deeply at \"" + base + "\"");
        ++depth;
        std::shared_ptr<SkeletonData> baseData;
        try {
            baseData = SkeletonData::LoadFile(basePath, err);
        } catch (...) {
            // The counter must drop on this path too, or later loads on the same thread would
            // start with a depth that is too high.
            --depth;
            throw;
        }
        --depth;
        if (!baseData) Fail("base", "cannot load \"" + base + "\": " + err);
        // A full copy, so that the name, skin, aliases and extra animations added below never
        // touch the base, which other holders may share.
        d_ = *baseData;
        d_.base = baseData;
        // The copied events still point into the base's vector. The pointer difference gives the
        // index there, and the copy has the same order, so a pointer to the base's third event
        // becomes &d_.events[2].
        for (Animation& a : d_.animations)
            for (EventTimeline& tl : a.eventTimelines)
                for (Event& e : tl.events) e.data = &d_.events[size_t(e.data - baseData->events.data())];
        d_.name = GetString(root, "name", "", false, d_.name);
        std::string skin = GetString(root, "skin", "", false, d_.defaultSkin);
        if (!d_.FindSkin(skin)) Fail("skin", "base has no skin named \"" + skin + "\"");
        d_.defaultSkin = skin;
        if (auto it = root.find("animations"); it != root.end()) {
            if (!it->is_object()) Fail("animations", "expected an object");
            // Remembers the counts before anything is added: "first" marks where this file's own
            // animations begin, and "declared" shows afterwards whether LoadAnimation had to add
            // an event.
            const size_t first = d_.animations.size(), declared = d_.events.size();
            for (auto a = it->begin(); a != it->end(); ++a) {
                if (d_.FindAnimation(a.key())) Fail(Join("animations", a.key()), "the base has an animation of that name");
                LoadAnimation(a.key(), a.value());
            }
            // The base's events are shared by pointer: a variant may only use declared ones.
            if (d_.events.size() != declared) Fail("animations", "uses an event the base does not declare");
            // The base was parsed by a Loader of its own, so eventNames_ here holds only names
            // from this file's animations. Counting from 0 therefore matches a walk that starts at
            // "first"; starting at the base's animations would pair names with the wrong events.
            size_t n = 0;
            for (size_t i = first; i < d_.animations.size(); ++i)
                for (EventTimeline& tl : d_.animations[i].eventTimelines)
                    for (Event& e : tl.events) e.data = d_.FindEvent(eventNames_[n++]);
        }
        // Runs after the variant's own animations, so an alias may name one of those as well as
        // one from the base.
        if (auto it = root.find("aliases"); it != root.end()) {
            if (!it->is_object()) Fail("aliases", "expected an object");
            for (auto a = it->begin(); a != it->end(); ++a) {
                std::string where = Join("aliases", a.key());
                if (!a->is_string()) Fail(where, "expected an animation name");
                const Animation* src = d_.FindAnimation(a->get<std::string>());
                if (!src) Fail(where, "no animation named \"" + a->get<std::string>() + "\"");
                if (d_.FindAnimation(a.key())) Fail(where, "an animation of that name exists");
                // Copied before the push_back, because src points into the animations vector and
                // growing that may move its elements. The event pointers in the copy stay right,
                // since they refer to d_.events, which does not change here.
                Animation copy = *src;
                copy.name = a.key();
                d_.animations.push_back(std::move(copy));
            }
        }
    }

    // An id is the name's position in attachmentNames. Names are only ever appended, so ids
    // already handed out to slots, skins and keys keep their meaning. Slots, skins and attachment
    // keys share this one table, which is what lets them be matched by number.
    int InternName(const std::string& n) {
        int id = d_.FindAttachmentName(n);
        if (id >= 0) return id;
        d_.attachmentNames.push_back(n);
        return int(d_.attachmentNames.size()) - 1;
    }

    void LoadBones(const json& arr) {
        for (size_t i = 0; i < arr.size(); ++i) {
            std::string where = "bones[" + std::to_string(i) + "]";
            const json& b = arr[i];
            if (!b.is_object()) Fail(where, "expected an object");
            CheckKeys(b, {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY"}, where);
            BoneData bd;
            bd.name = GetString(b, "name", where, true);
            where = "bones." + bd.name;
            if (d_.FindBone(bd.name) >= 0) Fail(where, "duplicate bone name");
            // The index is the position in the array, so the result of FindBone can be used
            // directly as a subscript into bones.
            bd.index = int(i);
            std::string parent = GetString(b, "parent", where, false);
            if (!parent.empty()) {
                // This bone is not stored yet, so naming itself or a later bone fails here. That
                // keeps each parent index lower than the child's, rules out loops and lets a
                // single forward pass handle parents before children.
                bd.parent = d_.FindBone(parent);
                if (bd.parent < 0) Fail(Join(where, "parent"), "no earlier bone named \"" + parent + "\"");
            } else if (i != 0) {
                Fail(Join(where, "parent"), "only the first bone may have no parent");
            }
            bd.x = GetFloat(b, "x", 0, where);
            bd.y = GetFloat(b, "y", 0, where);
            bd.rotation = GetFloat(b, "rotation", 0, where);
            bd.scaleX = GetFloat(b, "scaleX", 1, where);
            bd.scaleY = GetFloat(b, "scaleY", 1, where);
            d_.bones.push_back(std::move(bd));
        }
        if (d_.bones.empty()) Fail("bones", "a skeleton needs at least one bone");
    }

    // Slots keep the file's order, which is also the draw order. Bones must already be loaded, as
    // each slot turns its bone name into an index here.
    void LoadSlots(const json& arr) {
        for (size_t i = 0; i < arr.size(); ++i) {
            std::string where = "slots[" + std::to_string(i) + "]";
            const json& s = arr[i];
            if (!s.is_object()) Fail(where, "expected an object");
            CheckKeys(s, {"name", "bone", "attachment", "color"}, where);
            SlotData sd;
            sd.name = GetString(s, "name", where, true);
            where = "slots." + sd.name;
            if (d_.FindSlot(sd.name) >= 0) Fail(where, "duplicate slot name");
            sd.index = int(i);
            std::string bone = GetString(s, "bone", where, true);
            sd.bone = d_.FindBone(bone);
            if (sd.bone < 0) Fail(Join(where, "bone"), "no bone named \"" + bone + "\"");
            std::string att = GetString(s, "attachment", where, false);
            // Only an id is taken here; the skins are not loaded yet, so whether one supplies this
            // name is not checked. An absent, null or empty name means the slot starts with
            // nothing shown.
            sd.attachment = att.empty() ? -1 : InternName(att);
            if (auto c = s.find("color"); c != s.end()) sd.color = ParseColor(*c, Join(where, "color"));
            d_.slots.push_back(std::move(sd));
        }
    }

    // The default skin is loaded by hand and then skipped in the loop, because the json object
    // iterates in key order, where a skin called "armor" would come before it.
    void LoadSkins(const json& obj) {
        if (!obj.contains("default")) Fail("skins.default", "missing");
        // "default" first, so skins[0] is always it.
        LoadSkin("default", obj.at("default"));
        for (auto it = obj.begin(); it != obj.end(); ++it)
            if (it.key() != "default") LoadSkin(it.key(), it.value());
    }

    void LoadSkin(const std::string& name, const json& skin) {
        std::string where = "skins." + name;
        if (!skin.is_object()) Fail(where, "expected an object of slots");
        SkinData sk;
        sk.name = name;
        // One list for each slot, empty when the skin says nothing about it, so SkinData::Find can
        // subscript by slot index. This is why slots must be complete before any skin is read.
        sk.slots.resize(d_.slots.size());
        for (auto s = skin.begin(); s != skin.end(); ++s) {
            std::string sw = Join(where, s.key());
            int slot = d_.FindSlot(s.key());
            if (slot < 0) Fail(sw, "no slot of that name");
            if (!s->is_object()) Fail(sw, "expected an object of attachments");
            for (auto a = s->begin(); a != s->end(); ++a) {
                std::string aw = Join(sw, a.key());
                int nameId = InternName(a.key());
                // A null attachment is stored with index -1 instead of being dropped, so a lookup
                // can tell "this skin shows nothing here" from "this skin has no such entry".
                int index = -1;
                if (!a->is_null()) index = LoadAttachment(a.key(), a.value(), aw);
                sk.slots[size_t(slot)].emplace_back(nameId, index);
            }
        }
        d_.skins.push_back(std::move(sk));
    }

    int LoadAttachment(const std::string& name, const json& a, const std::string& where) {
        if (!a.is_object()) Fail(where, "expected an object or null");
        CheckKeys(a, {"image", "x", "y", "rotation", "width", "height", "pivot", "color"}, where);
        AttachmentData ad;
        ad.name = name;
        ad.image = GetString(a, "image", where, true);
        ad.x = GetFloat(a, "x", 0, where);
        ad.y = GetFloat(a, "y", 0, where);
        ad.rotation = GetFloat(a, "rotation", 0, where);
        ad.width = GetFloat(a, "width", 1, where);
        ad.height = GetFloat(a, "height", 1, where);
        // A zero size would flatten the quad and a negative one would mirror it, so neither gets
        // as far as the matrix below.
        if (ad.width <= 0 || ad.height <= 0) Fail(where, "width and height must be greater than 0");
        if (auto p = a.find("pivot"); p != a.end()) {
            if (!p->is_array() || p->size() != 2 || !(*p)[0].is_number() || !(*p)[1].is_number())
                Fail(Join(where, "pivot"), "expected [x, y]");
            ad.pivot = {AsFloat((*p)[0], Join(where, "pivot")), AsFloat((*p)[1], Join(where, "pivot"))};
        }
        if (auto c = a.find("color"); c != a.end()) ad.color = ParseColor(*c, Join(where, "color"));
        Affine2 place = Affine2::TRS({ad.x, ad.y}, ad.rotation, {1, 1});
        // Scales the unit quad and shifts its pivot to the origin, so that the rotation in "place"
        // turns around the pivot. With width 2, height 4 and pivot (0.5, 0.5), the corner (0,0)
        // goes to (-1,-2) and (1,1) goes to (1,2).
        Affine2 size{ad.width, 0, 0, ad.height, -ad.pivot.x * ad.width, -ad.pivot.y * ad.height};
        ad.local = place * size;
        d_.attachments.push_back(std::move(ad));
        return int(d_.attachments.size()) - 1;
    }

    // Declared values serve as defaults for keys that fire the event, so this has to run before
    // the animations are read. Each value may be left out and is then zero or empty.
    void LoadEvents(const json& obj) {
        if (!obj.is_object()) Fail("events", "expected an object");
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            std::string where = Join("events", it.key());
            if (!it->is_object()) Fail(where, "expected an object");
            CheckKeys(*it, {"int", "float", "string"}, where);
            EventData e;
            e.name = it.key();
            if (auto i = it->find("int"); i != it->end()) {
                e.intValue = AsInt(*i, Join(where, "int"));
            }
            e.floatValue = GetFloat(*it, "float", 0, where);
            e.stringValue = GetString(*it, "string", where, false);
            d_.events.push_back(std::move(e));
        }
    }

    // Reads "time" and checks keys do not go back in time.
    float KeyTime(const json& key, float prev, const std::string& where) {
        if (!key.is_object()) Fail(where, "expected an object");
        // A missing time reads as 0. That suits a first key, but after a key at 0.5 it fails the
        // order test below. Equal times pass.
        float t = GetFloat(key, "time", 0, where);
        if (t < 0) Fail(Join(where, "time"), "must not be negative");
        if (t < prev) Fail(Join(where, "time"), "keys must be in time order");
        return t;
    }

    // Refusing an empty array lets the callers take times.back() or events.back() without a test
    // of their own.
    const json& KeyArray(const json& v, const std::string& where) {
        if (!v.is_array() || v.empty()) Fail(where, "expected a non-empty array of keys");
        return v;
    }

    // Builds the animation in a local and stores it only at the end, while "last" gathers the
    // latest key time over all its timelines. It may also add to d_.attachmentNames and d_.events,
    // so callers must not hold pointers into those across a call.
    void LoadAnimation(const std::string& name, const json& a) {
        std::string where = "animations." + name;
        if (!a.is_object()) Fail(where, "expected an object");
        CheckKeys(a, {"duration", "bones", "slots", "events"}, where);
        Animation anim;
        anim.name = name;
        float last = 0;
        if (auto b = a.find("bones"); b != a.end()) {
            if (!b->is_object()) Fail(Join(where, "bones"), "expected an object");
            for (auto bi = b->begin(); bi != b->end(); ++bi) {
                std::string bw = Join(Join(where, "bones"), bi.key());
                int bone = d_.FindBone(bi.key());
                if (bone < 0) Fail(bw, "no bone of that name");
                if (!bi->is_object()) Fail(bw, "expected an object");
                CheckKeys(*bi, {"rotate", "translate", "scale"}, bw);
                for (auto ti = bi->begin(); ti != bi->end(); ++ti) {
                    std::string tw = Join(bw, ti.key());
                    BoneTimeline tl;
                    tl.bone = bone;
                    // CheckKeys has already limited the key to three names, so the last branch can
                    // only be "scale".
                    tl.type = ti.key() == "rotate"      ? BoneTimeline::Type::Rotate
                              : ti.key() == "translate" ? BoneTimeline::Type::Translate
                                                        : BoneTimeline::Type::Scale;
                    const json& keys = KeyArray(*ti, tw);
                    float prev = 0;
                    for (size_t k = 0; k < keys.size(); ++k) {
                        std::string kw = tw + "[" + std::to_string(k) + "]";
                        float t = prev = KeyTime(keys[k], prev, kw);
                        tl.times.push_back(t);
                        if (tl.type == BoneTimeline::Type::Rotate) {
                            CheckKeys(keys[k], {"time", "value", "curve"}, kw);
                            tl.values.push_back(GetFloat(keys[k], "value", 0, kw));
                        } else {
                            CheckKeys(keys[k], {"time", "x", "y", "curve"}, kw);
                            // A left-out axis must mean "no change": 1 for a scale, 0 for an
                            // offset. Both axes are pushed for each key, so key k has its values
                            // at 2k and 2k+1, whereas a rotate key has one value at k.
                            float def = tl.type == BoneTimeline::Type::Scale ? 1.0f : 0.0f;
                            tl.values.push_back(GetFloat(keys[k], "x", def, kw));
                            tl.values.push_back(GetFloat(keys[k], "y", def, kw));
                        }
                        tl.curves.push_back(ParseCurve(keys[k], kw));
                    }
                    last = std::max(last, tl.times.back());
                    anim.boneTimelines.push_back(std::move(tl));
                }
            }
        }
        if (auto s = a.find("slots"); s != a.end()) {
            if (!s->is_object()) Fail(Join(where, "slots"), "expected an object");
            for (auto si = s->begin(); si != s->end(); ++si) {
                std::string sw = Join(Join(where, "slots"), si.key());
                int slot = d_.FindSlot(si.key());
                if (slot < 0) Fail(sw, "no slot of that name");
                if (!si->is_object()) Fail(sw, "expected an object");
                CheckKeys(*si, {"color", "attachment"}, sw);
                if (auto c = si->find("color"); c != si->end()) {
                    std::string tw = Join(sw, "color");
                    ColorTimeline tl;
                    tl.slot = slot;
                    const json& keys = KeyArray(*c, tw);
                    float prev = 0;
                    for (size_t k = 0; k < keys.size(); ++k) {
                        std::string kw = tw + "[" + std::to_string(k) + "]";
                        tl.times.push_back(prev = KeyTime(keys[k], prev, kw));
                        CheckKeys(keys[k], {"time", "color", "curve"}, kw);
                        // Subscripting a const json object with an absent key is undefined, so
                        // presence is tested first. A colour has no default here, unlike the
                        // numbers in bone keys.
                        if (!keys[k].contains("color")) Fail(Join(kw, "color"), "missing");
                        tl.colors.push_back(ParseColor(keys[k]["color"], Join(kw, "color")));
                        tl.curves.push_back(ParseCurve(keys[k], kw));
                    }
                    last = std::max(last, tl.times.back());
                    anim.colorTimelines.push_back(std::move(tl));
                }
                if (auto at = si->find("attachment"); at != si->end()) {
                    std::string tw = Join(sw, "attachment");
                    AttachmentTimeline tl;
                    tl.slot = slot;
                    const json& keys = KeyArray(*at, tw);
                    float prev = 0;
                    for (size_t k = 0; k < keys.size(); ++k) {
                        std::string kw = tw + "[" + std::to_string(k) + "]";
                        tl.times.push_back(prev = KeyTime(keys[k], prev, kw));
                        CheckKeys(keys[k], {"time", "name"}, kw);
                        std::string n = GetString(keys[k], "name", kw, false);
                        // An absent, null or empty name gives -1, which hides the slot from this
                        // key on. A name seen for the first time is added to the table without
                        // checking that a skin has it.
                        tl.names.push_back(n.empty() ? -1 : InternName(n));
                    }
                    last = std::max(last, tl.times.back());
                    anim.attachmentTimelines.push_back(std::move(tl));
                }
            }
        }
        if (auto e = a.find("events"); e != a.end()) {
            std::string tw = Join(where, "events");
            const json& keys = KeyArray(*e, tw);
            EventTimeline tl;
            float prev = 0;
            for (size_t k = 0; k < keys.size(); ++k) {
                std::string kw = tw + "[" + std::to_string(k) + "]";
                CheckKeys(keys[k], {"time", "name", "int", "float", "string"}, kw);
                Event ev;
                ev.time = prev = KeyTime(keys[k], prev, kw);
                std::string n = GetString(keys[k], "name", kw, true);
                // Used only to see whether the event is known. The pointer may go stale when a
                // later key adds an event, so it is set again after all animations are read.
                ev.data = d_.FindEvent(n);
                if (!ev.data) {
                    // Events used without a declaration get one with zero defaults.
                    d_.events.push_back(EventData{n, 0, 0, {}});
                    ev.data = nullptr;  // resolved below, the vector may have moved
                }
                if (auto i = keys[k].find("int"); i != keys[k].end()) {
                    ev.intValue = AsInt(*i, Join(kw, "int"));
                } else {
                    // Looks the event up by name because ev.data is null when the event was only
                    // just added. The lookup cannot fail here: the name was either found or pushed
                    // above.
                    ev.intValue = d_.FindEvent(n)->intValue;
                }
                ev.floatValue = GetFloat(keys[k], "float", d_.FindEvent(n)->floatValue, kw);
                ev.stringValue = GetString(keys[k], "string", kw, false, d_.FindEvent(n)->stringValue);
                ev.stringValue.shrink_to_fit();
                tl.events.push_back(std::move(ev));
                // Records one name for each event key in reading order. The passes that set the
                // data pointers walk animations, timelines and events in this same order, so the
                // two must stay in step.
                eventNames_.push_back(n);
            }
            last = std::max(last, tl.events.back().time);
            anim.eventTimelines.push_back(std::move(tl));
        }
        anim.duration = last;
        if (auto dur = a.find("duration"); dur != a.end()) {
            anim.duration = AsFloat(*dur, Join(where, "duration"));
            // The authored length may exceed the last key, which adds a hold at the end, but may
            // not cut keys off. With a last key at 1.2, a duration of 2 is accepted and 1 is
            // refused.
            if (anim.duration < last) Fail(Join(where, "duration"), "shorter than the last key");
        }
        d_.animations.push_back(std::move(anim));
    }

    // Event data pointers are fixed once every event is known.
    void ResolveEvents() {
        size_t n = 0;
        for (Animation& a : d_.animations)
            for (EventTimeline& tl : a.eventTimelines)
                for (Event& e : tl.events) e.data = d_.FindEvent(eventNames_[n++]);
    }
    std::vector<std::string> eventNames_;
};

}  // namespace

// A true result with index -1 means the skin deliberately shows nothing, while false means it has
// no entry and leaves attachmentIndex untouched. The slot must be a valid index, as it is not
// checked.
bool SkinData::Find(int slot, int nameId, int& attachmentIndex) const {
    for (const auto& [id, index] : slots[size_t(slot)]) {
        if (id == nameId) {
            attachmentIndex = index;
            return true;
        }
    }
    return false;
}

// Linear returns t as it is, and stepped returns 0, which holds the starting key's value through
// the segment. A bezier is read from its stored samples instead of being solved.
float Curve::Apply(float t) const {
    switch (kind) {
        case Kind::Linear: return t;
        case Kind::Stepped: return 0;
        case Kind::Bezier: break;
    }
    // Starts at the implied point (0,0), stops at the first sample at or beyond t and interpolates
    // from the point before it. For ease-in at t = 0.05 that is the first sample, giving 0.017 *
    // 0.05 / 0.099, or about 0.0085.
    float px = 0, py = 0;
    for (int i = 0; i < kSamples; ++i) {
        if (x[i] >= t) {
            float span = x[i] - px;
            return span > 0 ? py + (y[i] - py) * (t - px) / span : y[i];
        }
        px = x[i];
        py = y[i];
    }
    // No sample reaches t, so it lies in the last stretch, between the final sample and the
    // implied end point (1,1).
    float span = 1 - px;
    return span > 0 ? py + (1 - py) * (t - px) / span : 1;
}

float Animation::FirstEventTime(std::string_view eventName) const {
    for (const EventTimeline& tl : eventTimelines)
        for (const Event& e : tl.events)
            if (e.data && e.data->name == eventName) return e.time;
    return 0;
}

namespace {
// Loaded files: the same file loaded again while an earlier load is still held is shared, not
// parsed again (48 beat variants reuse one dancer rig). Preloaded ones are held here for good.
struct LoadedRigs {
    // Guards all three maps. It is not recursive, so it must be free whenever a file is parsed or
    // a job is waited for, since both can come back to it.
    std::mutex mutex;
    // Weak pointers let a rig go once its last user drops it. The stored write time makes an
    // edited file count as new even while the old data is still in use.
    std::map<std::string, std::pair<std::filesystem::file_time_type, std::weak_ptr<SkeletonData>>> cache;
    // Entries stay after their job has finished, which makes a repeated Preload of the same file
    // do nothing.
    std::map<std::string, WorkerPool::JobRef> preloads;
    // Strong references to preloaded rigs. They keep the weak entries in the cache alive, so later
    // loads find them.
    std::map<std::string, std::shared_ptr<SkeletonData>> kept;
};
LoadedRigs& Rigs() {
    static LoadedRigs* rigs = new LoadedRigs;  // never freed: a preload may still run at exit
    return *rigs;
}
// The preload this thread is running: a rig naming itself as its base must not wait for itself.
thread_local const std::string* runningPreload = nullptr;
// Reduces different spellings of a path, such as one with "..", to one key. The weak form also
// accepts a file that does not exist, leaving the error to the attempt to open it.
std::string RigKey(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::weakly_canonical(file, ec).string();
}

std::shared_ptr<SkeletonData> LoadShared(const std::filesystem::path& file, std::string& error) {
    LoadedRigs& rigs = Rigs();
    std::error_code ec;
    const std::string key = std::filesystem::weakly_canonical(file, ec).string();
    // Taken before the file is read. If the file changes during the read, the stored time is the
    // older one and the next load parses it again.
    const auto stamp = std::filesystem::last_write_time(file, ec);
    if (!ec) {
        std::lock_guard<std::mutex> lock(rigs.mutex);
        auto it = rigs.cache.find(key);
        if (it != rigs.cache.end() && it->second.first == stamp)
            if (auto alive = it->second.second.lock()) {
                error.clear();
                return alive;
            }
    }
    // The lock has been released by now. Parsing a variant calls LoadFile for its base, which
    // takes the same mutex and would otherwise deadlock.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open file";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto data = SkeletonData::Parse(ss.str(), file.string(), error, file.parent_path());
    // Failures are not cached, so the next load tries again and reports its own error. Without a
    // readable write time the result is returned but not shared.
    if (data && !ec) {
        std::lock_guard<std::mutex> lock(rigs.mutex);
        rigs.cache[key] = {stamp, data};
    }
    return data;
}
}  // namespace

std::shared_ptr<SkeletonData> SkeletonData::LoadFile(const std::filesystem::path& file, std::string& error) {
    WorkerPool::JobRef preload;
    {
        LoadedRigs& rigs = Rigs();
        std::lock_guard<std::mutex> lock(rigs.mutex);
        const std::string key = RigKey(file);
        // A job already running on this thread for the same file is not waited for, as it could
        // never finish. The load then goes on and the nesting limit in LoadVariant ends the loop.
        if (auto it = rigs.preloads.find(key); it != rigs.preloads.end() && !(runningPreload && *runningPreload == key))
            preload = it->second;
    }
    // Waits with the mutex released, because the job needs it to store its result. If the preload
    // failed, LoadShared parses again and fills in the error for this caller.
    if (preload) preload->Wait();  // then the cache holds it
    return LoadShared(file, error);
}

void SkeletonData::Preload(const std::filesystem::path& file) {
    LoadedRigs& rigs = Rigs();
    const std::string key = RigKey(file);
    std::lock_guard<std::mutex> lock(rigs.mutex);
    // The test and the insertion below happen under one lock, so two threads asking for the same
    // file cannot both submit a job.
    if (rigs.preloads.count(key)) return;
    rigs.preloads[key] = WorkerPool::Background().Submit([file, key] {
        std::string error;
        // Points at the key captured by this job, which outlives the load. It is cleared straight
        // afterwards, so the next job on this worker does not see a stale key.
        runningPreload = &key;
        std::shared_ptr<SkeletonData> data = LoadShared(file, error);
        runningPreload = nullptr;
        if (!data) {
            Log::Warning("skeleton " + file.string() + " could not be preloaded: " + error);
            return;
        }
        LoadedRigs& rigs = Rigs();
        std::lock_guard<std::mutex> lock(rigs.mutex);
        rigs.kept[key] = std::move(data);
    });
}

std::shared_ptr<SkeletonData> SkeletonData::Parse(std::string_view text, const std::string& sourceName,
                                                  std::string& error, const std::filesystem::path& baseDir) {
    json root;
    // The nesting limit is tested on the raw text, before any tree is built from it.
    if (!JsonDepthWithin(text)) {
        error = sourceName + ": nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return nullptr;
    }
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // The more specific parse_error has to come first, since it derives from json::exception
        // and only it carries the byte position.
        error = sourceName + ": invalid JSON at byte " + std::to_string(e.byte);
        return nullptr;
    } catch (const json::exception& e) {  // a number out of range (1e400)
        error = sourceName + ": invalid JSON: " + e.what();
        return nullptr;
    }
    // Allocated before loading, so the object keeps its address and the event pointers made during
    // the load stay valid. If the load fails, the half-filled object is dropped and the caller
    // gets null.
    auto data = std::make_shared<SkeletonData>();
    try {
        Loader loader(*data);
        loader.Load(root, baseDir);
    } catch (const LoadError& e) {
        error = sourceName + ": " + e.what();
        return nullptr;
    } catch (const json::exception& e) {
        error = sourceName + ": " + e.what();
        return nullptr;
    }
    // Clears a message left by an earlier call, so a caller that reuses its string does not take
    // it for a new failure.
    error.clear();
    return data;
}

// The pointer refers to an element of the vector, so it is good only until animations grows or the
// data is freed. Names are compared one by one; a frequent caller can keep the pointer while it
// holds the data.
const Animation* SkeletonData::FindAnimation(std::string_view n) const {
    for (const Animation& a : animations)
        if (a.name == n) return &a;
    return nullptr;
}

const EventData* SkeletonData::FindEvent(std::string_view n) const {
    for (const EventData& e : events)
        if (e.name == n) return &e;
    return nullptr;
}

const SkinData* SkeletonData::FindSkin(std::string_view n) const {
    for (const SkinData& s : skins)
        if (s.name == n) return &s;
    return nullptr;
}

int SkeletonData::FindBone(std::string_view n) const {
    for (const BoneData& b : bones)
        if (b.name == n) return b.index;
    return -1;
}

int SkeletonData::FindSlot(std::string_view n) const {
    for (const SlotData& s : slots)
        if (s.name == n) return s.index;
    return -1;
}

// Gives the position itself as the id, the counterpart of InternName, and -1 for a name that no
// slot, skin or key has used.
int SkeletonData::FindAttachmentName(std::string_view n) const {
    for (size_t i = 0; i < attachmentNames.size(); ++i)
        if (attachmentNames[i] == n) return int(i);
    return -1;
}

float GetAnimationDuration(const SkeletonData& data, std::string_view animationName) {
    const Animation* a = data.FindAnimation(animationName);
    return a ? a->Duration() : 0.0f;
}

// A result of 0 is ambiguous: the animation is unknown, it has no such event, or the event fires
// at its very start. A caller that must tell these apart has to look at the timelines.
float GetAnimationEventTime(const SkeletonData& data, std::string_view animationName,
                            std::string_view eventName) {
    const Animation* a = data.FindAnimation(animationName);
    return a ? a->FirstEventTime(eventName) : 0.0f;
}

}  // namespace engine
