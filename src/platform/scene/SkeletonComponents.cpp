/*
 * Builds and runs the posed skeleton behind a component. Initialize turns the asset's rig into a
 * Skeleton and an AnimationState that share one SkeletonData, and Advance then moves that pair on
 * by each frame's time. The loader registered at the end is how Assets turns a resource path into
 * SkeletonData, which the asset then keeps.
 */
#include "platform/scene/SkeletonComponents.h"

#include "platform/device/Log.h"

namespace engine {

// Keeps the first rig that loads, so a later change of skeletonJson has no effect on this asset; a
// failed load leaves data_ null and the next call tries again.
std::shared_ptr<SkeletonData> SkeletonDataAsset::GetSkeletonData(std::string* error) {
    if (!data_) data_ = Assets::Load<SkeletonData>(skeletonJson, error);
    return data_;
}

namespace {
// Shared by the preload and the loader, so both settle on the same file for a path.
std::string RigFile(const std::string& resourcePath) { return Assets::Resolve(resourcePath, {".json", ".skel.json"}); }
}  // namespace

void SkeletonDataAsset::PreloadRig() const {
    const std::string file = RigFile(skeletonJson);
    if (file.empty()) Log::Warning("skeleton rig '" + skeletonJson + "' not found to preload");
    else SkeletonData::Preload(file);
}

void SkeletonCore::Visit(FieldVisitor& v) {
    v("skeletonDataAsset", skeletonDataAsset);
    v("initialSkinName", initialSkinName);
    v("startingAnimation", startingAnimation);
    v("startingLoop", startingLoop);
    v("timeScale", timeScale);
    v("color", color);
    // Dumps also show live state, read from track 0 only; with nothing playing there, the
    // animation is empty and the time 0.
    if (v.Dumping()) {
        std::string anim;
        float t = 0;
        if (state)
            if (const TrackEntry* e = state->GetCurrent(0); e && e->Animation()) {
                anim = e->Animation()->name;
                t = e->TrackTime();
            }
        v.Runtime("animation", anim);
        v.Runtime("trackTime", t);
        v.Runtime("skin", skeleton ? skeleton->SkinName() : std::string());
        v.Runtime("tint", Tint());
    }
}

// Drops the old pair first, so a missing asset or failed load leaves valid() false and Advance
// idle.
void SkeletonCore::Initialize() {
    skeleton.reset();
    state.reset();
    if (!skeletonDataAsset) return;
    std::string err;
    auto data = skeletonDataAsset->GetSkeletonData(&err);
    if (!data) {
        Log::Error("skeleton data '" + skeletonDataAsset.path + "' failed to load: " + err);
        return;
    }
    skeleton = std::make_unique<engine::Skeleton>(data);
    std::string skin = initialSkinName.empty() ? skeletonDataAsset->skin : initialSkinName;
    if (!skin.empty() && !skeleton->SetSkin(skin)) Log::Warning("skeleton '" + skeletonDataAsset.path + "' has no skin '" + skin + "'");
    skeleton->SetColor(color);
    skeleton->SetToSetupPose();
    state = std::make_unique<engine::AnimationState>(data);
    if (!startingAnimation.empty()) state->SetAnimation(0, startingAnimation, startingLoop);
    // Poses at time 0 now, so the skeleton has world transforms before the first Advance.
    state->Apply(*skeleton);
    skeleton->UpdateWorldTransform();
}

void SkeletonCore::Advance(float dt) {
    if (!valid()) return;
    // Time first, then local poses, then the world transforms derived from them. With dt 0.02 and
    // timeScale 0.5 the state is given 0.01 s.
    state->Update(dt * timeScale);
    state->Apply(*skeleton);
    skeleton->UpdateWorldTransform();
}

void SkeletonAnimation::VisitFields(FieldVisitor& v) {
    Renderer::VisitFields(v);
    core.Visit(v);
}

static detail::StaticRegistration g_skeletonLoader([] {
    Assets::RegisterLoader<SkeletonData>([](const std::string& rp, std::string* err) -> std::shared_ptr<void> {
        std::string file = RigFile(rp);
        if (file.empty()) {
            *err = "no skeleton at resource path '" + rp + "'";
            return nullptr;
        }
        // A shared_ptr<void> cannot hold a pointer to const, hence the cast.
        return std::const_pointer_cast<SkeletonData>(SkeletonData::LoadFile(file, *err));
    });
});

LR_REGISTER_COMPONENT(SkeletonAnimation, Renderer);
LR_REGISTER_DATA_ASSET(SkeletonDataAsset);

}  // namespace engine
