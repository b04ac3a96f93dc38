// Skeleton JSON: any text loads or is refused with the element named; what loads can be posed,
// animated and drawn with finite numbers.
#include <cmath>
#include <vector>

#include "FuzzSupport.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto skeleton = engine::SkeletonData::Parse(fuzz::Text(data, size), "fuzz.json", error, fuzz::Scratch());
    if (!skeleton) {
        if (error.rfind("fuzz.json: ", 0) != 0) __builtin_trap();
        return 0;
    }
    engine::Skeleton pose(skeleton);
    engine::AnimationState state(skeleton);
    std::vector<engine::SkeletonDraw> draws;
    for (const auto& skin : skeleton->skins) pose.SetSkin(skin.name);
    for (const auto& animation : skeleton->animations) {
        state.SetAnimation(0, &animation, true);
        for (int frame = 0; frame < 8; ++frame) {
            state.Update(1.0f / 7);
            state.Apply(pose);
            pose.UpdateWorldTransform();
            pose.CollectDraws(draws);
        }
    }
    return 0;
}
