// Turns a recipe into audio with FluidSynth and a General MIDI sound font.
#pragma once

#include <string>

#include "Audio.h"
#include "Recipe.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace beatrender {

class Renderer {
public:
    // Loads the sound font once; throws when it cannot.
    explicit Renderer(const std::string& soundFont);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A loop of exactly recipe.frames with its tail folded onto the start, at the synthesiser's level
    // (Master finishes it), or a trimmed one-shot with a short fade-out scaled to recipe.peak.
    Stereo Render(const Recipe& recipe);

    // Every note of the recipe, ringing out, with no folding, trimming or scaling.
    Stereo RenderRaw(const Recipe& recipe, long frames);

private:
    void SetUpChannels(const Recipe& recipe);

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    int fontId_ = -1;
};

}  // namespace beatrender
