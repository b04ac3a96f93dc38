// A beat, music or sound recipe: instruments and notes on a 16th-note grid (see resources/Music/README.md).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace beatrender {

struct Note {
    double step = 0;     // 16th notes from the start; fractions allowed (flams, triplets)
    int pitch = 60;      // MIDI key
    double length = 1;   // in 16th notes
    int velocity = 100;  // 1..127
};

struct Part {
    bool drums = false;  // a drum kit: bank 128, keys are GM percussion
    int bank = 0;
    int program = 0;
    int volume = 100;    // CC7
    int pan = 64;        // CC10, 0 left .. 127 right
    int reverb = 30;     // CC91 send
    int chorus = 0;      // CC93 send
    std::vector<Note> notes;
};

struct Recipe {
    std::string name;
    double tempo = 120;       // beats per minute, 4 steps a beat
    bool loop = true;         // loops fold their tail back onto the start
    long frames = 0;          // clip length at 44.1 kHz (loops); derived from bars when not given
    double swing = 0;         // delay of odd 16ths, as a fraction of a 16th
    double tailSeconds = 3;   // how long notes may ring past the end
    double peak = 0.24;       // the decoded clip's peak never exceeds this (level beats keep the default)
    bool hasRms = false;      // scale to an RMS level instead, still never above `peak`
    double rmsDb = -24;       // dBFS
    double limitDb = 0;       // how far a peak limiter may pull peaks down to reach `rmsDb`
    std::vector<Part> parts;

    double FramesPerStep() const { return 44100.0 * 60.0 / tempo / 4.0; }
    // Frame at which a step sounds, swing applied.
    long StepFrame(double step) const;
};

// Throws std::runtime_error naming the member that is wrong.
Recipe ParseRecipe(const nlohmann::json& j);

// "C4" = 60, "F#2", "Bb3"; plain numbers pass through.
int ParsePitch(const nlohmann::json& v);

}  // namespace beatrender
