// The player's comfort settings, stored: music and effects volumes (mixer groups) and reduced
// motion. Read from the store on each call, as SectionSettings does.
#pragma once

class AccessSettings {
public:
    static constexpr const char* MusicVolumeKey = "MusicVolumeKey";
    static constexpr const char* EffectsVolumeKey = "EffectsVolumeKey";
    static constexpr const char* ReducedMotionKey = "ReducedMotionKey";
    // The mixer groups of the scene's audio sources: music (and every level's beats), effects.
    static constexpr int kMusicGroup = 1;
    static constexpr int kEffectsGroup = 2;
    // Volumes move in tenths; 1 when never stored.
    static constexpr int kVolumeSteps = 10;

    static float MusicVolume();
    static float EffectsVolume();
    // Stored at once and heard at once; clamped to 0..1 and rounded to a step.
    static void SetMusicVolume(float volume);
    static void SetEffectsVolume(float volume);
    // The stored choice, else the system's wish (a browser's prefers-reduced-motion).
    static bool ReducedMotion();
    static void SetReducedMotion(bool on);
    // Gives the mixer the stored volumes (at start-up).
    static void ApplyVolumes();
};
