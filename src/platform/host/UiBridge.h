// The host's three calls into the interface layer and the scene renderer: canvas layout, pointer
// event routing and the scene's draw pass. Kept here so the frame driver does not depend on how
// those are spelled.
#pragma once
#include "platform/Math.h"

namespace engine {

class RenderDevice;

struct UiBridge {
    // Lays out every canvas for a screen of `screen` pixels.
    static void UpdateLayout(Vec2 screen);
    // Routes this frame's pointer input to the interface elements under it.
    static void ProcessEvents();
    // Draws the scene (world, then canvases) into the device's current frame.
    static void Draw(RenderDevice& device);
};

}  // namespace engine
