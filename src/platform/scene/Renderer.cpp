#include "platform/scene/Renderer.h"

#include "platform/scene/Physics2D.h"

namespace engine {

// Abstract bases: no factory, but known, so "is a" lookups walk through them.
static detail::StaticRegistration g_bases([] {
    ComponentRegistry::Register("Behaviour", "", nullptr);
    ComponentRegistry::Register("Renderer", "Behaviour", nullptr);
    ComponentRegistry::Register("Graphic", "Behaviour", nullptr);
    ComponentRegistry::Register("Selectable", "Behaviour", nullptr);
    ComponentRegistry::Register("Collider2D", "Behaviour", nullptr);
    ComponentRegistry::Register("ScrollerCellView", "Behaviour", nullptr);
});

LR_REGISTER_COMPONENT(SpriteRenderer, Renderer);

}  // namespace engine
