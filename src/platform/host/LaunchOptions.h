// Start-up choices the host passes to the game (not game configuration, not stored).
#pragma once

namespace engine {

struct LaunchOptions {
    // --level N: skip the loading bar and the start-up flow and open the gameplay screen on level N.
    // 0: the normal start.
    static inline int startLevel = 0;
};

}  // namespace engine
