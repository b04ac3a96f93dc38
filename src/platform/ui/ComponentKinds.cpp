#include "platform/ui/ComponentKinds.h"

#include <typeinfo>
#include <unordered_map>

#include "platform/scene/ParticleSystem.h"
#include "platform/scene/Renderer.h"
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/SkeletonGraphic.h"
#include "platform/ui/Ui.h"

namespace engine {

namespace {
template <class T> uint32_t Bit(const Component* c, uint32_t bit) { return dynamic_cast<const T*>(c) ? bit : 0; }

uint32_t Classify(const Component* c) {
    return Bit<Canvas>(c, kind::Canvas) | Bit<CanvasGroup>(c, kind::CanvasGroup) |
           Bit<RectMask2D>(c, kind::RectMask2D) | Bit<Mask>(c, kind::Mask) | Bit<ScrollRect>(c, kind::ScrollRect) |
           Bit<Graphic>(c, kind::Graphic) | Bit<Image>(c, kind::Image) | Bit<RawImage>(c, kind::RawImage) |
           Bit<Text>(c, kind::Text) | Bit<SkeletonGraphic>(c, kind::SkeletonGraphic) |
           Bit<Renderer>(c, kind::Renderer) | Bit<SpriteRenderer>(c, kind::SpriteRenderer) |
           Bit<SkeletonAnimation>(c, kind::SkeletonAnimation) | Bit<ParticleSystem>(c, kind::ParticleSystem);
}
}  // namespace

uint32_t KindsOf(const Component* c) {
    if (!c) return 0;
    // Keyed by the class's type_info object: one class seen through two of them is only
    // classified twice. Per thread, so tests drawing on several threads need no lock.
    thread_local std::unordered_map<const std::type_info*, uint32_t> known;
    const std::type_info* type = &typeid(*c);
    auto it = known.find(type);
    if (it == known.end()) it = known.emplace(type, Classify(c)).first;
    return it->second;
}

}  // namespace engine
