// Engine clocks, set by the host once per frame. In headless runs every clock, the wall clock
// included, derives from the fixed step so runs repeat exactly.
#pragma once
#include <cstdint>

namespace engine {

struct Time {
    static inline double time = 0;             // seconds of scaled game time since start
    static inline double unscaledTime = 0;     // seconds of unscaled time since start
    static inline float deltaTime = 0;         // scaled seconds of the current frame
    static inline float unscaledDeltaTime = 0; // unscaled seconds of the current frame
    // Seconds since start as the wall clock counts them: a long frame whose step the host cut
    // short counts whole here (the headless host's: its fixed steps).
    static inline double realtimeSinceStartup = 0;
    static inline float timeScale = 1;
    static inline int64_t frameCount = 0;
    static inline int targetFrameRate = 60;

    // Advances the clocks by one frame of `unscaledDt` seconds.
    static void Advance(double unscaledDt) {
        ++frameCount;
        unscaledDeltaTime = static_cast<float>(unscaledDt);
        deltaTime = static_cast<float>(unscaledDt * timeScale);
        unscaledTime += unscaledDt;
        time += unscaledDt * timeScale;
        realtimeSinceStartup += unscaledDt;
    }
    // The part of a frame's real length its step left out (the host caps a step after a stall).
    static void AddUncountedTime(double seconds) { realtimeSinceStartup += seconds; }
    static void Reset() {
        time = unscaledTime = realtimeSinceStartup = 0;
        deltaTime = unscaledDeltaTime = 0;
        timeScale = 1;
        frameCount = 0;
    }
};

}  // namespace engine
