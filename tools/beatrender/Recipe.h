// A beat, music or sound recipe: instruments and notes on a 16th-note grid (see resources/Music/README.md).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Master.h"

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
    double tempo = 120;       // beats per minute
    int meter = 4;            // beats a bar
    int division = 4;         // steps a beat: 4 for 16ths, 3 for triplets (shuffles, 12/8)
    bool loop = true;         // loops fold their tail back onto the start
    long frames = 0;          // clip length at 44.1 kHz (loops); derived from bars when not given
    double swing = 0;         // delay of odd 16ths, as a fraction of a 16th
    double tailSeconds = 3;   // how long notes may ring past the end
    double peak = 0.6;        // one-shots: the decoded clip's sample peak
    MasterTargets master;     // loops: loudness, true peak and the phone-speaker targets
    std::vector<Part> parts;

    double FramesPerStep() const { return 44100.0 * 60.0 / tempo / division; }
    // Frame at which a step sounds, swing applied.
    long StepFrame(double step) const;
};

// Throws std::runtime_error naming the member that is wrong.
Recipe ParseRecipe(const nlohmann::json& j);

// "C4" = 60, "F#2", "Bb3"; plain numbers pass through.
int ParsePitch(const nlohmann::json& v);

}  // namespace beatrender
