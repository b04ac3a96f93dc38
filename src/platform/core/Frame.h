// The per-frame order of the engine, shared by the host and scenario tests.
#pragma once
#include <functional>

namespace engine {

struct FrameHooks {
    std::function<void()> beforeUpdate;  // input, network and service polling
    std::function<void()> draw;          // rendering, after late update
};

class Frame {
public:
    // Advances the clocks by `dt` unscaled seconds and runs one frame: starts, updates, routines,
    // tweens, late updates, drawing, end-of-frame routines, deferred destruction.
    static void Run(double dt, const FrameHooks& hooks = {});
};

}  // namespace engine
