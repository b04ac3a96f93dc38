// Start-up choices the host passes to the game (not game configuration, not stored).
#pragma once
#include <functional>
#include <string>

namespace engine {

struct LaunchOptions {
    // --level N: skip the loading bar and the start-up flow and open the gameplay screen on level N.
    // 0: the normal start.
    static inline int startLevel = 0;
    // --open-mix LINK or --render-mix FILE: skip the loading bar and replay that mix (a link, or
    // the path of a .mix.json file). Empty: none.
    static inline std::string openMix;
    // --out FILE with --render-mix: render the replay into this file (.wav, .ogg, .mp3, .m4a,
    // .mp4) and quit.
    static inline std::string renderMixOut;
    // --video-shape: "portrait" or "square", the shape of the video; with --open-mix the replay is
    // shown as that video shows it. Empty: not given (a video is portrait).
    static inline std::string videoShape;
    // Set by the game: a mix link (as openMix takes it) handed over while the game runs, as when a
    // browser page's address changes to another "#mix=...". Unset: the link waits in openMix.
    static inline std::function<void(const std::string& link)> onOpenMix;
};

}  // namespace engine
