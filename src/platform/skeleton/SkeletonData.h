// Shared, read-only data of a 2D skeleton: setup pose, skins of SVG parts, animations.
// Loaded from the JSON format described in FORMAT.md beside this file. One SkeletonData is
// shared by every Skeleton instance made from it (hold it through std::shared_ptr).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1;  // index into SkeletonData::bones; always lower than index
    float x = 0, y = 0;        // local position, world units in the parent's space
    float rotation = 0;        // degrees, counter-clockwise
    float scaleX = 1, scaleY = 1;
};

struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    int attachment = -1;  // attachment name id of the setup pose, -1 for none
    Color color;
};

// One SVG part. The image's unit quad (0,0 bottom-left .. 1,1 top-right) is scaled to
// width x height, its pivot (fractions of the size) is put at (x, y) in the bone's space
// and it is turned by rotation degrees around that point.
struct AttachmentData {
    std::string name;
    std::string image;  // resource path of the SVG, e.g. "Art/Characters/Dancer/head.svg"
    float x = 0, y = 0, rotation = 0;
    float width = 1, height = 1;
    Vec2 pivot{0.5f, 0.5f};
    Color color;         // multiplied into the slot colour
    Affine2 local;       // unit quad to bone space, computed at load
};

struct SkinData {
    std::string name;
    // Per slot: (attachment name id, attachment index or -1 for "explicitly none").
    std::vector<std::vector<std::pair<int, int>>> slots;
    // Finds the entry of a slot's attachment name. Returns false when the skin has none.
    bool Find(int slot, int nameId, int& attachmentIndex) const;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// One fired or authored event: its data plus the values this key carries.
struct Event {
    const EventData* data = nullptr;
    float time = 0;  // seconds into the animation
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// Interpolation of the segment that starts at a key.
struct Curve {
    enum class Kind { Linear, Stepped, Bezier } kind = Kind::Linear;
    static constexpr int kSamples = 12;
    float x[kSamples] = {}, y[kSamples] = {};  // bezier samples, x increasing in (0,1)
    float Apply(float t) const;                // t in 0..1 → eased 0..1
};

struct BoneTimeline {
    enum class Type { Rotate, Translate, Scale } type = Type::Rotate;
    int bone = 0;
    std::vector<float> times;
    std::vector<float> values;  // one value a key (rotate) or two (translate, scale)
    std::vector<Curve> curves;  // one a key; the last key's is unused
};

struct ColorTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<Color> colors;
    std::vector<Curve> curves;
};

struct AttachmentTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<int> names;  // attachment name ids, -1 hides the slot
};

struct EventTimeline {
    std::vector<Event> events;  // sorted by time, ties in file order
};

struct Animation {
    std::string name;
    float duration = 0;  // seconds: the authored "duration", else the last key's time
    std::vector<BoneTimeline> boneTimelines;
    std::vector<ColorTimeline> colorTimelines;
    std::vector<AttachmentTimeline> attachmentTimelines;
    std::vector<EventTimeline> eventTimelines;
    float Duration() const { return duration; }
    // Time of the first event with that name (timelines in order, events in order); 0 when none.
    float FirstEventTime(std::string_view eventName) const;
};

class SkeletonData {
public:
    // Loads a JSON file. On failure returns null and sets error to a message naming the file
    // and the element ("Skeletons/Dancer.json: animations.idle-1.bones.head.rotate[2].time: ...").
    // Loading a file again while an earlier result is still held returns that same data, so
    // treat loaded data as read-only.
    static std::shared_ptr<SkeletonData> LoadFile(const std::filesystem::path& file, std::string& error);
    // Parses the file on a background worker and keeps it for the rest of the run, so the first
    // scene that needs the rig finds it parsed (and later ones do too). A LoadFile of it
    // meanwhile waits for that parse. A failure is logged; LoadFile then reports it again.
    static void Preload(const std::filesystem::path& file);
    // Parses JSON text; sourceName names it in errors, baseDir resolves a variant's "base".
    static std::shared_ptr<SkeletonData> Parse(std::string_view json, const std::string& sourceName,
                                               std::string& error,
                                               const std::filesystem::path& baseDir = {});

    std::string name;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;  // in draw order, back to front
    std::vector<SkinData> skins;  // skins[0] is "default"
    std::vector<AttachmentData> attachments;
    std::vector<EventData> events;
    std::vector<Animation> animations;
    std::vector<std::string> attachmentNames;  // name id → name
    std::string defaultSkin = "default";      // skin a new Skeleton starts with
    // For a variant file: the rig it was copied from, held so that sibling variants share it.
    std::shared_ptr<const SkeletonData> base;

    const Animation* FindAnimation(std::string_view name) const;
    const EventData* FindEvent(std::string_view name) const;
    const SkinData* FindSkin(std::string_view name) const;
    int FindBone(std::string_view name) const;  // -1 when absent
    int FindSlot(std::string_view name) const;
    int FindAttachmentName(std::string_view name) const;
};

// Duration in seconds of the named animation; 0 when the data has no such animation.
float GetAnimationDuration(const SkeletonData& data, std::string_view animationName);
// Time of the first event named eventName in the named animation; 0 when there is none.
float GetAnimationEventTime(const SkeletonData& data, std::string_view animationName,
                            std::string_view eventName);

}  // namespace engine
