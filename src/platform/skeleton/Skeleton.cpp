/*
 * Holds one posed instance of shared rig data and turns it into a list of parts to draw. Local
 * bone values come from the setup-pose methods or are written by reference, UpdateWorldTransform
 * turns them into matrices, and CollectDraws combines those with the skin's attachments and the
 * colours. After a pose or root change the world matrices are stale until UpdateWorldTransform
 * runs again.
 */
#include "platform/skeleton/Skeleton.h"

namespace engine {

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    skin_ = data_->FindSkin(data_->defaultSkin);
    // Needs data with at least one skin; the loader puts "default" first.
    if (!skin_) skin_ = &data_->skins.front();
    bones_.resize(data_->bones.size());
    slots_.resize(data_->slots.size());
    SetToSetupPose();
    UpdateWorldTransform();
}

bool Skeleton::SetSkin(std::string_view name) {
    const SkinData* s = data_->FindSkin(name.empty() ? std::string_view("default") : name);
    if (!s) return false;
    skin_ = s;
    return true;
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (size_t i = 0; i < bones_.size(); ++i) {
        const BoneData& bd = data_->bones[i];
        Bone& b = bones_[i];
        b.x = bd.x;
        b.y = bd.y;
        b.rotation = bd.rotation;
        b.scaleX = bd.scaleX;
        b.scaleY = bd.scaleY;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].color = data_->slots[i].color;
        slots_[i].attachment = data_->slots[i].attachment;
    }
}

void Skeleton::UpdateWorldTransform() {
    // Parents always come before their children, so one pass suffices.
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        Affine2 local = Affine2::TRS({b.x, b.y}, b.rotation, {b.scaleX, b.scaleY});
        int parent = data_->bones[i].parent;
        // The parent is on the left, so a bone's own placement applies first and its parent's
        // after it.
        b.world = (parent < 0 ? root_ : bones_[size_t(parent)].world) * local;
    }
}

Bone* Skeleton::FindBone(std::string_view name) {
    int i = data_->FindBone(name);
    return i < 0 ? nullptr : &bones_[size_t(i)];
}

Slot* Skeleton::FindSlot(std::string_view name) {
    int i = data_->FindSlot(name);
    return i < 0 ? nullptr : &slots_[size_t(i)];
}

const AttachmentData* Skeleton::SlotAttachment(int slot) const {
    int nameId = slots_[size_t(slot)].attachment;
    if (nameId < 0) return nullptr;
    int index = -1;
    // A null entry in the current skin counts as found and leaves index at -1, so it hides the
    // part instead of falling back to the default skin.
    if (!skin_->Find(slot, nameId, index) && skin_ != &data_->skins.front())
        data_->skins.front().Find(slot, nameId, index);
    return index < 0 ? nullptr : &data_->attachments[size_t(index)];
}

void Skeleton::CollectDraws(std::vector<SkeletonDraw>& out) const {
    out.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
        const AttachmentData* a = SlotAttachment(int(i));
        if (!a) continue;
        const Color& sc = slots_[i].color;
        Color c{color_.r * sc.r * a->color.r, color_.g * sc.g * a->color.g, color_.b * sc.b * a->color.b,
                color_.a * sc.a * a->color.a};
        // The alphas multiply: a tint of 0.5, a slot of 0.5 and an attachment of 1 give 0.25,
        // which is still drawn.
        if (c.a <= 0) continue;
        SkeletonDraw& d = out.emplace_back();
        d.image = a->image;
        d.world = bones_[size_t(data_->slots[i].bone)].world * a->local;
        d.width = a->width;
        d.height = a->height;
        d.pivot = a->pivot;
        d.color = c;
    }
}

}  // namespace engine
