/*
 * Turns a recipe's JSON into a Recipe, stopping with an exception at the first value it rejects.
 * ParseRecipe reads the timing first, then the mastering targets, the clip length and the parts,
 * whose notes go through ParseNote and ParsePitch. The order matters: the length in bars is worked
 * out from the tempo, meter and division already stored. Notes keep their positions in steps, and
 * StepFrame converts them to frames when the renderer asks.
 */
#include "Recipe.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

namespace beatrender {

namespace {

// Controller values out of range are pulled to the nearest end, whereas a bad note is refused.
int ClampMidi(int v) { return v < 0 ? 0 : (v > 127 ? 127 : v); }

Note ParseNote(const nlohmann::json& n) {
    Note note;
    if (n.is_array()) {
        if (n.size() < 2 || n.size() > 4) throw std::runtime_error("a note is [step, pitch, length?, velocity?]");
        note.step = n[0].get<double>();
        note.pitch = ParsePitch(n[1]);
        // Members left out keep the defaults of Note, which the object form below repeats as 1.0
        // and 100, so both forms must change together.
        if (n.size() > 2) note.length = n[2].get<double>();
        if (n.size() > 3) note.velocity = n[3].get<int>();
    } else if (n.is_object()) {
        note.step = n.at("step").get<double>();
        note.pitch = ParsePitch(n.at("pitch"));
        note.length = n.value("length", 1.0);
        note.velocity = n.value("velocity", 100);
    } else {
        throw std::runtime_error("a note must be an array or an object");
    }
    if (note.step < 0 || note.length <= 0) throw std::runtime_error("note step must be >= 0 and length > 0");
    if (note.velocity < 1 || note.velocity > 127) throw std::runtime_error("note velocity must be 1..127");
    // ParsePitch does no range check of its own, so this is what stops a name like "C10", which
    // comes to 132.
    if (note.pitch < 0 || note.pitch > 127) throw std::runtime_error("note pitch must be 0..127");
    return note;
}

}  // namespace

int ParsePitch(const nlohmann::json& v) {
    // A number written as 60.0 is not an integer to the JSON library and is refused below.
    if (v.is_number_integer()) return v.get<int>();
    if (!v.is_string()) throw std::runtime_error("pitch must be a MIDI number or a name like \"C4\"");
    const std::string s = v.get<std::string>();
    static const int kBase[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s.empty()) throw std::runtime_error("empty pitch name");
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    if (letter < 'A' || letter > 'G') throw std::runtime_error("bad pitch name: " + s);
    int semis = kBase[letter - 'A'];
    size_t i = 1;
    // Starts after the letter, so a leading "b" is the note B and later ones are flats.
    // Accidentals add up.
    for (; i < s.size() && (s[i] == '#' || s[i] == 'b'); ++i) semis += s[i] == '#' ? 1 : -1;
    if (i >= s.size()) throw std::runtime_error("pitch name needs an octave: " + s);
    const int octave = std::stoi(s.substr(i));
    // "Bb3" gives 11 - 1 = 10, plus 4 * 12, so 58. The octave belongs to the letter: "Cb4" is 59,
    // just below "C4".
    return (octave + 1) * 12 + semis;
}

long Recipe::StepFrame(double step) const {
    double s = step;
    // Only whole odd steps are delayed; fractional ones such as 1.5 stay where they were written.
    if (swing != 0 && std::floor(step) == step && static_cast<long>(step) % 2 == 1) s += swing;
    // Rounds the whole product, so rounding errors do not pile up along the clip. At tempo 120 and
    // division 4 a step is 5512.5 frames, and step 1 with swing 0.2 lands on 6615.
    return std::lround(s * FramesPerStep());
}

Recipe ParseRecipe(const nlohmann::json& j) {
    Recipe r;
    r.name = j.value("name", std::string());
    r.tempo = j.value("tempo", 120.0);
    if (r.tempo < 20 || r.tempo > 300) throw std::runtime_error("tempo must be 20..300");
    r.meter = j.value("meter", 4);
    if (r.meter < 1 || r.meter > 16) throw std::runtime_error("meter must be 1..16 beats a bar");
    r.division = j.value("division", 4);
    if (r.division < 1 || r.division > 8) throw std::runtime_error("division must be 1..8 steps a beat");
    r.loop = j.value("loop", true);
    r.swing = j.value("swing", 0.0);
    // The default depends on r.loop, which must be read before it.
    r.tailSeconds = j.value("tail", r.loop ? 3.0 : 2.0);
    r.peak = j.value("peak", 0.6);
    if (r.peak <= 0 || r.peak > 1) throw std::runtime_error("peak must be in (0, 1]");
    // Beat loops by default: six of them on a stage sum to about -14 LUFS.
    MasterTargets& m = r.master;
    if (j.contains("lufs")) {
        // A loop with a loudness of its own (screen music) is set by it alone.
        m.lufs = m.aloneMin = m.aloneMax = j["lufs"].get<double>();
    }
    if (m.aloneMax > -6 || m.aloneMax < -40) throw std::runtime_error("lufs must be -40..-6");
    // Sets both ceilings, so a clip made mostly of lows is no longer held lower than others.
    if (j.contains("truePeak")) m.truePeak = m.truePeakLow = j["truePeak"].get<double>();
    // The ceiling may not lie below the loudness. With lufs at -7 the default of -8.5 fails, so
    // such a recipe has to give truePeak too.
    if (m.truePeak > -1 || m.truePeak < m.aloneMax || m.truePeakLow > -1) throw std::runtime_error("truePeak must be from lufs up to -1 dBTP");
    if (j.contains("master")) {
        const auto& mj = j["master"];
        if (!mj.is_object()) throw std::runtime_error("\"master\" must be an object");
        for (const auto& [key, value] : mj.items()) {
            // Moves the ungated target alone; aloneMin and aloneMax stay, unlike with the
            // top-level lufs.
            if (key == "lufs") m.lufs = value.get<double>();
            else if (key == "maxLowCutLoss") m.maxLowCutLoss = value.get<double>();
            else if (key == "minPresence") m.minPresence = value.get<double>();
            else if (key == "minCorrelation") m.minCorrelation = value.get<double>();
            else if (key == "maxMonoLoss") m.maxMonoLoss = value.get<double>();
            else if (key == "maxPeakCut") m.maxPeakCut = value.get<double>();
            else throw std::runtime_error("unknown member master." + key);
        }
    }
    if (j.contains("frames")) {
        r.frames = j["frames"].get<long>();
    } else if (j.contains("bars")) {
        // Two bars of 4 beats with 4 steps each are 32 steps, at tempo 120 176400 frames or 4
        // seconds. A given "frames" wins over "bars".
        r.frames = std::lround(j["bars"].get<double>() * r.meter * r.division * r.FramesPerStep());
    }
    // A one-shot may leave the length at 0; the renderer then takes it from the end of the last
    // note.
    if (r.loop && r.frames <= 0) throw std::runtime_error("a loop needs \"bars\" or \"frames\"");

    const auto& parts = j.at("parts");
    if (!parts.is_array() || parts.empty()) throw std::runtime_error("\"parts\" must be a non-empty array");
    if (parts.size() > 15) throw std::runtime_error("at most 15 parts");
    for (size_t pi = 0; pi < parts.size(); ++pi) {
        const auto& pj = parts[pi];
        Part p;
        p.drums = pj.value("drums", false);
        p.bank = pj.value("bank", p.drums ? 128 : 0);
        p.program = pj.value("program", 0);
        p.volume = ClampMidi(pj.value("volume", 100));
        p.pan = ClampMidi(pj.value("pan", 64));
        p.reverb = ClampMidi(pj.value("reverb", 30));
        p.chorus = ClampMidi(pj.value("chorus", 0));
        const int transpose = pj.value("transpose", 0);
        try {
            for (const auto& n : pj.at("notes")) {
                Note note = ParseNote(n);
                // The pitch is checked before and after the shift: 130 with a transpose of -12 is
                // refused although 118 would fit.
                note.pitch += transpose;
                if (note.pitch < 0 || note.pitch > 127) throw std::runtime_error("transposed pitch out of range");
                p.notes.push_back(note);
            }
        } catch (const std::exception& e) {
            // Type errors of the JSON library and failures of std::stoi also end up here and leave
            // as runtime_error. Parts count from 0, so "part 2" is the third.
            throw std::runtime_error("part " + std::to_string(pi) + ": " + e.what());
        }
        r.parts.push_back(std::move(p));
    }
    return r;
}

}  // namespace beatrender
