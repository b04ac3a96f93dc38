// The classes the draw pass sorts components into, found once per class. Building the draw lists
// asks this of every component each frame; a chain of dynamic_casts there cost about a tenth of a
// window's frame.
#pragma once
#include <cstdint>

namespace engine {

class Component;

namespace kind {
enum : uint32_t {
    Canvas = 1u << 0,
    CanvasGroup = 1u << 1,
    RectMask2D = 1u << 2,
    Mask = 1u << 3,
    ScrollRect = 1u << 4,
    Graphic = 1u << 5,
    Image = 1u << 6,
    RawImage = 1u << 7,
    Text = 1u << 8,
    SkeletonGraphic = 1u << 9,
    Renderer = 1u << 10,
    SpriteRenderer = 1u << 11,
    SkeletonAnimation = 1u << 12,
    ParticleSystem = 1u << 13,
};
}  // namespace kind

// The kind:: bits of every class above that the component is (0 for a null one).
uint32_t KindsOf(const Component* c);

// The component as T when its kinds include `bit` (T's own bit), else null.
template <class T> T* AsKind(Component* c, uint32_t kinds, uint32_t bit) {
    return (kinds & bit) ? static_cast<T*>(c) : nullptr;
}

}  // namespace engine
