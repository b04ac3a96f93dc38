#include "Render.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include <fluidsynth.h>

namespace beatrender {

namespace {

// FluidSynth renders in blocks of this many frames and applies events only at block starts.
constexpr long kBlock = 64;

struct Event {
    long frame;  // synth frame, a multiple of kBlock
    bool on;
    int channel, key, velocity;
};

}  // namespace

Renderer::Renderer(const std::string& soundFont) {
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.sample-rate", kSampleRate);
    fluid_settings_setint(settings_, "synth.polyphony", 512);
    fluid_settings_setnum(settings_, "synth.gain", 0.4);
    fluid_settings_setint(settings_, "synth.reverb.active", 1);
    fluid_settings_setint(settings_, "synth.chorus.active", 1);
    fluid_settings_setnum(settings_, "synth.reverb.room-size", 0.55);
    fluid_settings_setnum(settings_, "synth.reverb.damp", 0.4);
    fluid_settings_setnum(settings_, "synth.reverb.width", 0.9);
    fluid_settings_setnum(settings_, "synth.reverb.level", 0.6);
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    synth_ = new_fluid_synth(settings_);
    if (!synth_) throw std::runtime_error("cannot create the synthesiser");
    fontId_ = fluid_synth_sfload(synth_, soundFont.c_str(), 1);
    if (fontId_ == FLUID_FAILED) throw std::runtime_error("cannot load sound font " + soundFont);
}

Renderer::~Renderer() {
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

void Renderer::SetUpChannels(const Recipe& recipe) {
    fluid_synth_system_reset(synth_);
    for (size_t c = 0; c < recipe.parts.size(); ++c) {
        const Part& p = recipe.parts[c];
        const int ch = static_cast<int>(c);
        fluid_synth_set_channel_type(synth_, ch, p.drums ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
        if (fluid_synth_program_select(synth_, ch, fontId_, p.bank, p.program) != FLUID_OK)
            throw std::runtime_error("no preset bank " + std::to_string(p.bank) + " program " +
                                     std::to_string(p.program));
        fluid_synth_cc(synth_, ch, 7, p.volume);
        fluid_synth_cc(synth_, ch, 10, p.pan);
        fluid_synth_cc(synth_, ch, 91, p.reverb);
        fluid_synth_cc(synth_, ch, 93, p.chorus);
    }
}

Stereo Renderer::RenderRaw(const Recipe& recipe, long frames) {
    Stereo out(static_cast<size_t>(frames));
    // Notes are grouped by their start's position within a block; each group is rendered on its own
    // with its origin shifted so every note starts on a block boundary, i.e. on its exact sample.
    // The synth is linear, so the groups simply add up.
    struct Timed {
        long on, off;
        int channel, key, velocity;
    };
    std::map<long, std::vector<Timed>> groups;
    for (size_t c = 0; c < recipe.parts.size(); ++c) {
        for (const Note& n : recipe.parts[c].notes) {
            const long on = recipe.StepFrame(n.step);
            const long off = std::max(on + 1, recipe.StepFrame(n.step + n.length));
            if (on >= frames) continue;
            groups[on % kBlock].push_back({on, off, static_cast<int>(c), n.pitch, n.velocity});
        }
    }

    std::vector<float> bl, br;
    for (auto& [phase, notes] : groups) {
        long origin = frames;
        for (const Timed& t : notes) origin = std::min(origin, t.on);
        std::vector<Event> events;
        for (const Timed& t : notes) {
            const long on = t.on - origin;
            const long off = std::max(on + kBlock, (t.off - origin + kBlock / 2) / kBlock * kBlock);
            events.push_back({on, true, t.channel, t.key, t.velocity});
            events.push_back({off, false, t.channel, t.key, 0});
        }
        // Offs before ons at the same frame, so a repeated key is not cut by its own release.
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
        });

        SetUpChannels(recipe);
        const long length = frames - origin;
        long pos = 0;
        size_t next = 0;
        long quietFrames = 0;
        while (pos < length) {
            while (next < events.size() && events[next].frame <= pos) {
                const Event& e = events[next++];
                if (e.on)
                    fluid_synth_noteon(synth_, e.channel, e.key, e.velocity);
                else
                    fluid_synth_noteoff(synth_, e.channel, e.key);
            }
            long until = next < events.size() ? events[next].frame : length;
            until = std::min({until, length, pos + 4096});
            const int n = static_cast<int>(until - pos);
            bl.assign(n, 0.f);
            br.assign(n, 0.f);
            fluid_synth_write_float(synth_, n, bl.data(), 0, 1, br.data(), 0, 1);
            float loudest = 0;
            for (int i = 0; i < n; ++i) {
                out.left[origin + pos + i] += bl[i];
                out.right[origin + pos + i] += br[i];
                loudest = std::max({loudest, std::fabs(bl[i]), std::fabs(br[i])});
            }
            pos = until;
            // Once every note has ended and the reverb has died away the rest is silence.
            if (next == events.size() && fluid_synth_get_active_voice_count(synth_) == 0 && loudest < 1e-6f) {
                quietFrames += n;
                if (quietFrames > kSampleRate / 2) break;
            } else {
                quietFrames = 0;
            }
        }
    }
    return out;
}

Stereo Renderer::Render(const Recipe& recipe) {
    const long tail = std::lround(recipe.tailSeconds * kSampleRate);
    Stereo clip;
    if (recipe.loop) {
        const long length = recipe.frames;
        Stereo raw = RenderRaw(recipe, length + tail);
        clip = Stereo(static_cast<size_t>(length));
        // What rings past the end is heard over the start of the next pass.
        for (size_t i = 0; i < raw.Frames(); ++i) {
            clip.left[i % length] += raw.left[i];
            clip.right[i % length] += raw.right[i];
        }
    } else {
        long end = 0;
        for (const Part& p : recipe.parts)
            for (const Note& n : p.notes) end = std::max(end, recipe.StepFrame(n.step + n.length));
        if (recipe.frames > 0) end = recipe.frames;
        Stereo raw = RenderRaw(recipe, end + tail);
        const float peak = raw.Peak();
        if (peak <= 0) throw std::runtime_error("the recipe renders silence");
        // Trim where the sound has fallen 60 dB below its peak, then fade out over the last 40 ms.
        long last = 0;
        for (size_t i = 0; i < raw.Frames(); ++i)
            if (std::fabs(raw.left[i]) > peak * 1e-3f || std::fabs(raw.right[i]) > peak * 1e-3f) last = i;
        const long length = std::min<long>(raw.Frames(), last + kSampleRate / 100);
        raw.left.resize(length);
        raw.right.resize(length);
        const long fade = std::min<long>(length / 4, kSampleRate * 40 / 1000);
        for (long i = 0; i < fade; ++i) {
            const float g = 0.5f - 0.5f * std::cos(static_cast<float>(M_PI) * i / fade);
            raw.left[length - 1 - i] *= g;
            raw.right[length - 1 - i] *= g;
        }
        clip = std::move(raw);
    }
    if (clip.Peak() <= 0) throw std::runtime_error("the recipe renders silence");
    // Loops are mastered as a whole afterwards; one-shots are short enough to go by their peak.
    // Aim a little low: encoding adds a few percent to the peaks.
    if (!recipe.loop) clip.Scale(static_cast<float>(recipe.peak * 0.95 / clip.Peak()));
    return clip;
}

}  // namespace beatrender
