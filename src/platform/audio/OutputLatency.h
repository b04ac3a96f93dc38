// The output latency a platform reports beyond the audio device SDL gives us (AudioMixer's
// OutputLatency): OutputLatencyNative.cpp and OutputLatencyBrowser.cpp.
#pragma once

namespace engine {

// Seconds from the mixer's buffer to the ear as the platform knows it; negative when it says
// nothing (SDL on the desktop reports no latency of its own).
double PlatformOutputLatency();

}  // namespace engine
