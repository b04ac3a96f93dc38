// One posed instance of a SkeletonData: bone poses, slot colours and attachments, skin, tint.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/skeleton/SkeletonData.h"

namespace engine {

struct Bone {
    // Local pose, same units as BoneData; animations write these.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    Affine2 world;  // bone space to skeleton-root space, set by UpdateWorldTransform
};

struct Slot {
    Color color;
    int attachment = -1;  // attachment name id, -1 for none
};

// One part to draw, in draw order. image points into the SkeletonData (valid while it lives).
struct SkeletonDraw {
    std::string_view image;  // resource path of the SVG
    Affine2 world;           // unit quad (0,0 bottom-left of the image .. 1,1 top-right) to world
    float width = 0, height = 0;  // size of the part in world units before bone scaling
    Vec2 pivot;                    // the part's pivot, fractions of its size
    Color color;                   // slot colour x attachment colour x skeleton tint
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& Data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& DataPtr() const { return data_; }

    // Switches skin; attachments missing from it come from "default". Returns false (and keeps
    // the current skin) when the data has no skin of that name.
    bool SetSkin(std::string_view name);
    const std::string& SkinName() const { return skin_->name; }

    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();

    // Placement of the whole skeleton in the world (position, scale, flips); identity by default.
    void SetRootTransform(const Affine2& root) { root_ = root; }
    const Affine2& RootTransform() const { return root_; }
    void UpdateWorldTransform();

    // Tint multiplied into every part's colour.
    Color GetColor() const { return color_; }
    void SetColor(Color c) { color_ = c; }

    std::vector<Bone>& Bones() { return bones_; }
    const std::vector<Bone>& Bones() const { return bones_; }
    std::vector<Slot>& Slots() { return slots_; }
    const std::vector<Slot>& Slots() const { return slots_; }
    Bone* FindBone(std::string_view name);
    Slot* FindSlot(std::string_view name);

    // The attachment shown by a slot under the current skin, or null.
    const AttachmentData* SlotAttachment(int slot) const;

    // Clears out and fills it with the visible parts, back to front. Reuses out's capacity, so a
    // caller that keeps its vector allocates nothing once warm. Call UpdateWorldTransform first.
    void CollectDraws(std::vector<SkeletonDraw>& out) const;

private:
    std::shared_ptr<const SkeletonData> data_;
    const SkinData* skin_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    Affine2 root_;
    Color color_;
};

}  // namespace engine
