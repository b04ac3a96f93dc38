// Where an object appears on screen, in script pixels (top-left origin, y down), for the dump and
// for tap-object / drag-object. The renderer may install Templates::screenRectProvider; until it
// does, the rectangle is worked out from rect transforms, colliders and sprites.
#pragma once
#include <optional>

#include "platform/core/GameObject.h"

namespace engine {

// x, y: top-left corner in script pixels; nullopt when the object has no on-screen area.
std::optional<Rect> ScreenRectOf(GameObject* object);

// The fallback used when no renderer supplies one; `screen` is the screen size in pixels.
std::optional<Rect> ComputeScreenRect(GameObject* object, Vec2 screen);

}  // namespace engine
